// Where the editors and the message boxes open, shown for real (not through the test's stand-in
// for the person): centred over the main window as its dialogs, within the screen however long
// the text, the whole text selectable and copied as it is.

#include "MessageBox.h"
#include "ProgramTest.h"
#include "db_machine_.h"
#include "pk.h"

#include <QApplication>
#include <QClipboard>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Runs `open`, which shows a window modally, and `look` on that window once it is shown; then
// closes it as a person would (OK, or Escape in an editor). A window that never comes fails the
// test within seconds instead of hanging it.
void whileShown(const std::function<void()>& open, const std::function<void(QWidget&)>& look) {
    // The real dialogs, not the test's stand-in for the person.
    platform::Interaction& standIn = platform::Interaction::current();
    platform::Interaction::install(nullptr);
    bool looked = false;
    int waited = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* shown = QApplication::activeModalWidget();
        if (!shown || !shown->isVisible()) {
            if (++waited > 500)
                poll.stop();
            return;
        }
        poll.stop();
        if (!looked) {
            looked = true;
            look(*shown);
        }
        if (auto* box = qobject_cast<QDialog*>(shown))
            box->accept();
        else
            QTest::keyClick(shown->windowHandle(), Qt::Key_Escape);
        if (shown->isVisible())
            shown->close();
    });
    poll.start(10);
    open();
    platform::Interaction::install(&standIn);
    QVERIFY2(looked, "no window was shown");
}

// The outer place of a window, its frame included where there is one.
QRect outer(const QWidget& window) {
    return window.frameGeometry();
}

// Centred over the main window, as far as the screen's edges let it be.
void verifyCentredOverMainWindow(const QWidget& window) {
    QCOMPARE(window.windowHandle()->transientParent(), Form1->windowHandle());
    const QRect screen = window.screen()->availableGeometry();
    const QSize size = outer(window).size();
    QPoint expected = outer(*Form1).center() - QPoint(size.width() / 2, size.height() / 2);
    expected.setX(std::clamp(expected.x(), screen.left(), std::max(screen.left(), screen.right() + 1 - size.width())));
    expected.setY(std::clamp(expected.y(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - size.height())));
    const QPoint offset = outer(window).topLeft() - expected;
    QVERIFY2(std::abs(offset.x()) <= 2 && std::abs(offset.y()) <= 2,
             qPrintable(u"%1 is off the main window's centre by %2, %3"_s
                            .arg(QString::fromLatin1(window.metaObject()->className()))
                            .arg(offset.x())
                            .arg(offset.y())));
}

} // namespace

class DialogPlacesTest : public test::ProgramTest {
    Q_OBJECT
private slots:
    void editorsOpenCentredOverTheMainWindow();
    void longInfoStaysOnTheScreenAndCopiesWhole_data();
    void longInfoStaysOnTheScreenAndCopiesWhole();
};

void DialogPlacesTest::editorsOpenCentredOverTheMainWindow() {
    seed().workingGroup(u"Офис"_s);
    QVERIFY(f().start());
    for (platform::SpeedButton* add : {Form1->SpeedButton1, Form1->SpeedButton4, Form1->SpeedButton9}) {
        // The second showing finds the window framed by the first one: it opens where the
        // first one did all the same.
        QList<QRect> places;
        for (int showing = 0; showing < 2; ++showing) {
            whileShown([&] { f().press(add); },
                       [&](QWidget& editor) {
                           QVERIFY(editor.windowType() == Qt::Dialog);
                           verifyCentredOverMainWindow(editor);
                           places.append(editor.geometry());
                       });
        }
        QCOMPARE(places.size(), 2);
        QCOMPARE(places.at(1), places.at(0));
    }
    // Escape ended each one without a word and without writing.
    QCOMPARE(f().db().rows(u"SELECT COUNT(*) FROM db_machine"_s), (QList<QStringList>{{u"0"_s}}));
    QCOMPARE(f().db().rows(u"SELECT COUNT(*) FROM db_working_group"_s), (QList<QStringList>{{u"1"_s}}));
    QCOMPARE(f().db().rows(u"SELECT COUNT(*) FROM db_net_hub"_s), (QList<QStringList>{{u"0"_s}}));
}

void DialogPlacesTest::longInfoStaysOnTheScreenAndCopiesWhole_data() {
    QTest::addColumn<QString>("description");
    QTest::newRow("a short one") << u"в углу"_s;
    QTest::newRow("a thousand lines") << u"строка описания\r\n"_s.repeated(1000);
    QTest::newRow("10 MB in one line") << QString(10'000'000, u'y');
    QTest::newRow("10 MB of words") << u"words "_s.repeated(10'000'000 / 6);
}

void DialogPlacesTest::longInfoStaysOnTheScreenAndCopiesWhole() {
    QFETCH(QString, description);

    const QString group = seed().workingGroup(u"Офис"_s);
    seed().machine({.name = u"buh-1"_s, .workingGroup = group, .description = description});
    QVERIFY(f().start());
    f().clickRow(Form1->DBGrid2, 0);

    whileShown([&] { f().press(Form1->SpeedButton8); },
               [&](QWidget& shown) {
                   auto* box = qobject_cast<platform::MessageBox*>(&shown);
                   QVERIFY(box);
                   verifyCentredOverMainWindow(*box);
                   const QRect screen = box->screen()->availableGeometry();
                   QVERIFY2(screen.contains(outer(*box)), qPrintable(u"%1x%2"_s.arg(box->width()).arg(box->height())));
                   // The whole Info text, as it was made, selected and copied.
                   platform::MessageText* text = box->textView();
                   QVERIFY(text->text().endsWith(u"\n\r\n\r"_s + description));
                   text->selectAll();
                   text->copy();
                   QVERIFY(QGuiApplication::clipboard()->text() == text->text());
               });
}

ORVELLA_TEST_MAIN(DialogPlacesTest)
#include "dialog_places_test.moc"

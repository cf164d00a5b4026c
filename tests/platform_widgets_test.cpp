// The toolkit pieces of the layer: the multi-line box that keeps texts exactly, the speed
// button, the page control's show reports, and that both look as the toolkit's own.

#include "TestInteraction.h"
#include "TestMain.h"
#include "Widgets.h"

#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

using namespace Qt::StringLiterals;

class PlatformWidgetsTest : public QObject {
    Q_OBJECT
private slots:
    void richEditKeepsText_data();
    void richEditKeepsText();
    void hiddenRichEditShowsTheLastTextGiven();
    void pageControlReportsEachShow();
    void pagesLookAsTheToolkitsOwn();
};

void PlatformWidgetsTest::richEditKeepsText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("linesShown");

    QTest::newRow("one line") << u"abc"_s << 1;
    QTest::newRow("empty") << QString() << 1;
    QTest::newRow("card separators") << u"a\n\r\n\rb"_s << 3;
    QTest::newRow("windows lines") << u"a\r\nb\r\n"_s << 3;
    QTest::newRow("unix lines with a blank one") << u"a\n\nb"_s << 3;
    QTest::newRow("lone carriage returns") << u"a\rb\r"_s << 3;
    QTest::newRow("mixed") << u"a\r\nb\nc\n\rd\re"_s << 5;
    QTest::newRow("no-break spaces and tabs") << u"\u00a0a\tb\u00a0"_s << 1;
    QTest::newRow("four-byte characters") << u"😀\n𝄞"_s << 2;
}

void PlatformWidgetsTest::richEditKeepsText() {
    QFETCH(QString, text);
    QFETCH(int, linesShown);
    platform::RichEdit box(nullptr);
    box.setText(text);
    QCOMPARE(box.text(), text);
    QCOMPARE(box.document()->blockCount(), linesShown);

    // Typing at the end keeps every line break of the text as it was.
    box.moveCursor(QTextCursor::End);
    QTest::keyClicks(&box, u"z"_s);
    QCOMPARE(box.text(), text + u"z"_s);

    // A new line typed into a text of Windows lines is a Windows line break.
    platform::RichEdit windows(nullptr);
    windows.setText(u"a\r\nb"_s);
    windows.moveCursor(QTextCursor::End);
    QTest::keyClick(&windows, Qt::Key_Return);
    QTest::keyClicks(&windows, u"c"_s);
    QCOMPARE(windows.text(), u"a\r\nb\r\nc"_s);

    box.clear();
    QCOMPARE(box.text(), QString());
    box.add(u"first"_s);
    box.add(u"second"_s);
    QCOMPARE(box.text(), u"first\nsecond"_s);
}

void PlatformWidgetsTest::hiddenRichEditShowsTheLastTextGiven() {
    QWidget page;
    platform::RichEdit box(&page);
    box.showTextOnlyWhenShown();
    box.setText(u"first"_s);
    box.setText(u"a\n\r\n\rb"_s);
    QCOMPARE(box.text(), u"a\n\r\n\rb"_s);
    page.show();
    QCOMPARE(box.document()->toPlainText(), u"a\n\nb"_s);
    box.moveCursor(QTextCursor::End);
    QTest::keyClicks(&box, u"z"_s);
    QCOMPARE(box.text(), u"a\n\r\n\rbz"_s);

    // Typed into while hidden, it takes the keys into the text it was given last.
    page.hide();
    box.setText(u"x\r\ny"_s);
    QTest::keyClicks(&box, u"w"_s);
    QCOMPARE(box.text(), u"wx\r\ny"_s);
    page.show();
    QCOMPARE(box.document()->toPlainText(), u"wx\ny"_s);
}

void PlatformWidgetsTest::pageControlReportsEachShow() {
    test::TestInteraction ui;
    platform::PageControl pages(nullptr);
    QWidget* first = pages.addPage(u"Группа/Машина"_s);
    QWidget* second = pages.addPage(u"Пользователи"_s);
    int shown = 0;
    pages.onShow(second, [&shown]() {
        if (++shown == 2)
            throw std::runtime_error("refused");
    });
    pages.setCurrentWidget(second);
    pages.setCurrentWidget(first);
    pages.setCurrentWidget(second);
    QCOMPARE(shown, 2);
    QCOMPARE(ui.errors(), QStringList{u"refused"_s}); // an error in the handler is shown, not thrown
    pages.setCurrentWidget(first);
    pages.setCurrentWidget(second);
    QCOMPARE(shown, 3);
}

void PlatformWidgetsTest::pagesLookAsTheToolkitsOwn() {
    // The page control paints its frame in parts and the multi-line box its bar from a picture:
    // every pixel is as the toolkit's own tab widget and box paint them, as on the main window
    // (an opaque box on the page, a text longer than the box, the bar moved).
    QString text;
    for (int line = 0; line < 60; ++line)
        text += u"Строка %1\n"_s.arg(line);
    platform::PageControl pages(nullptr);
    QTabWidget plainPages;
    auto* plainBox = new QPlainTextEdit;
    plainBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const std::pair<QTabWidget*, QPlainTextEdit*> windows[] = {{&pages, new platform::RichEdit(nullptr)},
                                                               {&plainPages, plainBox}};
    for (const auto& [tabs, box] : windows) {
        tabs->addTab(new QWidget, u"Группа/Машина"_s);
        auto* page = new QWidget;
        tabs->addTab(page, u"Сводка по машине"_s);
        box->setParent(page);
        platform::place(box, 216, 32, 465, 313);
        box->setPlainText(text);
        tabs->setCurrentIndex(1);
        tabs->resize(692, 406);
        tabs->show();
        QVERIFY(QTest::qWaitForWindowExposed(tabs));
    }
    QCOMPARE(pages.grab().toImage(), plainPages.grab().toImage());
    for (const auto& [tabs, box] : windows)
        box->verticalScrollBar()->setValue(7);
    QCOMPARE(pages.grab().toImage(), plainPages.grab().toImage());
}

ORVELLA_TEST_MAIN(PlatformWidgetsTest)
#include "platform_widgets_test.moc"

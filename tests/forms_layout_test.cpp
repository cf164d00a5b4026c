// Every window as a person sees it: in the fonts that stand in on this system, each caption
// reads whole within the fixed place it was given and covers nothing beside it.

#include "Look.h"
#include "TestMain.h"
#include "Unit2.h"
#include "db_group_.h"
#include "db_machine_.h"
#include "db_net_hub__.h"
#include "db_share_permit.h"
#include "db_shares_.h"
#include "db_users_.h"
#include "pk.h"

#include <QCheckBox>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

QString where(const QWidget* widget) {
    return u"%1 \"%2\" at %3,%4 %5x%6"_s.arg(widget->objectName(), widget->property("text").toString())
        .arg(widget->x())
        .arg(widget->y())
        .arg(widget->width())
        .arg(widget->height());
}

// A frame of one pixel on either side of a speed button's caption.
constexpr int kButtonFrame = 2;

} // namespace

class FormsLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void formFontIsTheLayoutsFont();
    void captionsAreWhole_data();
    void captionsAreWhole();
    void tabCaptionsAreWhole();

private:
    std::unique_ptr<TForm1> m_main;
    std::vector<std::unique_ptr<EditorForm>> m_editors;
};

void FormsLayoutTest::initTestCase() {
    m_main = std::make_unique<TForm1>();
    // The grids of a tab are made when one of them is first asked for.
    for (platform::DBGrid* grid :
         {m_main->DBGrid1, m_main->DBGrid4, m_main->DBGrid5, m_main->DBGrid10, m_main->DBGrid13})
        QVERIFY(grid);
    m_editors.push_back(std::make_unique<TForm2>());
    m_editors.push_back(std::make_unique<TForm3>());
    m_editors.push_back(std::make_unique<TForm4>());
    m_editors.push_back(std::make_unique<TForm5>());
    m_editors.push_back(std::make_unique<TForm6>());
    m_editors.push_back(std::make_unique<TForm7>());
    m_editors.push_back(std::make_unique<TForm8>());
    // An editor makes its controls when it is first shown or one of them is asked for.
    for (const auto& editor : m_editors)
        editor->makeControls();
}

void FormsLayoutTest::formFontIsTheLayoutsFont() {
    // The places and sizes are drawn for Liberation Sans; the fonts that stand in for it are
    // wider, and captions then run out of their places (DejaVu Sans Condensed by one pixel).
    const QString family = QFontInfo(look::formFont()).family();
    QVERIFY2(
        family == u"Liberation Sans"_s,
        qUtf8Printable(
            u"The form font is %1: Liberation Sans (Debian package fonts-liberation) is not installed"_s.arg(family)));
}

void FormsLayoutTest::captionsAreWhole_data() {
    QTest::addColumn<QWidget*>("window");

    for (QWidget* page : {m_main->TabSheet1, m_main->TabSheet2, m_main->TabSheet3, m_main->TabSheet4, m_main->TabSheet5,
                          m_main->TabSheet6})
        QTest::newRow(qUtf8Printable(page->objectName())) << page;
    for (const auto& editor : m_editors)
        QTest::newRow(editor->metaObject()->className()) << static_cast<QWidget*>(editor.get());
}

void FormsLayoutTest::captionsAreWhole() {
    QFETCH(QWidget*, window);

    const QList<QWidget*> controls = window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* control : controls) {
        if (auto* label = qobject_cast<QLabel*>(control)) {
            if (label->text().isEmpty())
                continue;
            QVERIFY2(label->width() >= label->sizeHint().width(), qUtf8Printable(where(label)));
            const QRect text(label->pos(), label->sizeHint());
            for (const QWidget* other : controls) {
                if (other != label)
                    QVERIFY2(!text.intersects(other->geometry()),
                             qUtf8Printable(where(label) + u" covers "_s + where(other)));
            }
        } else if (auto* button = qobject_cast<QToolButton*>(control)) {
            QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) <= button->width() - kButtonFrame,
                     qUtf8Printable(where(button)));
        } else if (qobject_cast<QCheckBox*>(control) || qobject_cast<QRadioButton*>(control)) {
            QVERIFY2(control->sizeHint().width() <= control->width(), qUtf8Printable(where(control)));
        } else if (auto* grid = qobject_cast<platform::DBGrid*>(control)) {
            const QHeaderView* header = grid->horizontalHeader();
            for (int section = 0; section < header->count(); ++section) {
                QVERIFY2(header->sectionSize(section) >= header->sectionSizeHint(section),
                         qUtf8Printable(grid->objectName() + u" column "_s +
                                        grid->model()->headerData(section, Qt::Horizontal).toString()));
            }
        }
    }
}

void FormsLayoutTest::tabCaptionsAreWhole() {
    // The bar shows every tab in full only while it needs no more than the page control's width.
    QVERIFY(m_main->PageControl1->tabBar()->sizeHint().width() <= m_main->PageControl1->width());
}

ORVELLA_TEST_MAIN(FormsLayoutTest)
#include "forms_layout_test.moc"

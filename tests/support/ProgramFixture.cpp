/*
 * Drives the program's widgets by sending them mouse and key events, so a test goes through the
 * same signals and handlers as a user. A test seeds rows first, then calls start(), and only then
 * uses the grid, tab and typing helpers, which need an exposed window. The helpers build on each
 * other: clicking a row or a button first brings its tab forward, and editing a cell starts from a
 * row click. A step that cannot be carried out throws, so it cannot pass silently as a click that
 * hit nothing.
 */
#include "ProgramFixture.h"

#include "DBGrid.h"
#include "Error.h"
#include "InventoryKeys.h"
#include "Query.h"
#include "Widgets.h"
#include "pk.h"

#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QPointer>
#include <QTabBar>
#include <QTest>

using namespace Qt::StringLiterals;

namespace test {

namespace {

// The search starts at the widget itself and the nearest page control wins. A null widget gives
// null, which showTab() relies on.
platform::PageControl* pageControlOf(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* pages = qobject_cast<platform::PageControl*>(w))
            return pages;
    }
    return nullptr;
}

// The tab page a control stands on.
QWidget* pageOf(QWidget* widget) {
    platform::PageControl* pages = pageControlOf(widget);
    if (!pages)
        return nullptr;
    // Only a direct page has an index in the page control, so the walk climbs from a nested
    // control until it meets one. A page passed in is returned as it is.
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (pages->indexOf(w) >= 0)
            return w;
    }
    return nullptr;
}

} // namespace

ProgramFixture::ProgramFixture(Schema schema)
    : m_interaction(std::make_unique<TestInteraction>())
    , m_database(std::make_unique<TestDatabase>(schema)) {}

// The program goes first, while the database and the interaction it works with still exist.
ProgramFixture::~ProgramFixture() {
    m_program.reset();
    m_database.reset();
    m_interaction.reset();
}

bool ProgramFixture::start() {
    m_program = std::make_unique<Program>();
    if (!m_program->start())
        return false;
    m_program->showMainWindow();
    // Mouse clicks are aimed at laid-out positions, so the window has to be exposed before a
    // helper runs.
    if (!QTest::qWaitForWindowExposed(Form1))
        throw platform::Error(u"the main window was not shown"_s);
    return true;
}

void ProgramFixture::showTab(QWidget* page) {
    platform::PageControl* pages = pageControlOf(page);
    if (!pages || pages->indexOf(page) < 0)
        throw platform::Error(u"%1 is not a tab"_s.arg(page ? page->objectName() : u"(none)"_s));
    // A page already in front gets no click, so no tab change is triggered.
    if (pages->currentWidget() == page)
        return;
    QTabBar* bar = pages->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(pages->indexOf(page)).center());
    if (pages->currentWidget() != page)
        throw platform::Error(u"a click on the tab did not show %1"_s.arg(page->objectName()));
}

void ProgramFixture::clickRow(platform::DBGrid* grid, int row) {
    if (QWidget* page = pageOf(grid))
        showTab(page);
    if (!grid->isVisible())
        throw platform::Error(u"%1 is not visible"_s.arg(grid->objectName()));
    if (row >= grid->tableModel()->rowCount())
        throw platform::Error(u"%1 has no row %2"_s.arg(grid->objectName()).arg(row));
    // Rows count from 0. The scroll must come before visualRect(), which gives viewport
    // coordinates: a row scrolled out of view would be clicked outside the viewport.
    const QModelIndex cell = grid->model()->index(row, 0);
    grid->scrollTo(cell);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
}

void ProgramFixture::showTabOf(QWidget* control) {
    if (QWidget* page = pageOf(control))
        showTab(page);
}

void ProgramFixture::press(platform::SpeedButton* button) {
    showTabOf(button);
    // Qt drops a click on a disabled button without a word, so this is checked beforehand.
    if (!button->isVisible() || !button->isEnabled())
        throw platform::Error(u"%1 cannot be pressed"_s.arg(button->objectName()));
    QTest::mouseClick(button, Qt::LeftButton);
}

void ProgramFixture::type(QWidget* box, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is one key press with both halves as its text.
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString key = text.mid(i, length);
        const Qt::Key code = key == u"\n"_s ? Qt::Key_Return : key == u"\t"_s ? Qt::Key_Tab : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Press, box, code, key, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, box, code, key, Qt::NoModifier);
        // With the loop's own ++i this skips the whole pair: in "a😀" (size 3) the pair starts at
        // 1, i becomes 2 here, then 3, and the loop ends.
        i += length - 1;
    }
}

void ProgramFixture::retype(QWidget* box, const QString& text) {
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    // Needed for an empty new text, where no key press would follow to replace the selection.
    QTest::keyClick(box, Qt::Key_Delete);
    type(box, text);
}

void ProgramFixture::retype(QComboBox* box, const QString& text) {
    retype(box->lineEdit(), text);
}

namespace {

// The grid's column that shows the field.
int shownColumn(platform::DBGrid* grid, const QString& field) {
    platform::QueryTableModel* model = grid->tableModel();
    for (int c = 0; c < model->columnCount(); ++c) {
        platform::Query* query = model->query();
        // Grid columns and query columns are numbered separately; a grid column with a negative
        // query column is passed over.
        if (query && model->queryColumn(c) >= 0 &&
            query->columnName(model->queryColumn(c)).compare(field, Qt::CaseInsensitive) == 0)
            return c;
    }
    throw platform::Error(u"%1 shows no column %2"_s.arg(grid->objectName(), field));
}

} // namespace

QModelIndex ProgramFixture::cell(platform::DBGrid* grid, int row, const QString& field) {
    return grid->model()->index(row, shownColumn(grid, field));
}

QStringList ProgramFixture::column(platform::DBGrid* grid, const QString& field) {
    platform::QueryTableModel* model = grid->tableModel();
    const int shown = shownColumn(grid, field);
    QStringList values;
    // The row count is asked again on each pass, so rows the model adds while being read are
    // included.
    for (int r = 0; r < model->rowCount(); ++r)
        values.append(model->data(model->index(r, shown), Qt::DisplayRole).toString());
    return values;
}

bool ProgramFixture::editCell(platform::DBGrid* grid, int row, const QString& field, const QString& text) {
    clickRow(grid, row);
    const QModelIndex target = cell(grid, row, field);
    grid->scrollTo(target);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(target).center());
    QTest::keyClick(grid, Qt::Key_F2);
    // Guarded because the view deletes its editor after the edit; the wait below would otherwise
    // read a dangling pointer.
    QPointer<QLineEdit> editor = grid->viewport()->findChild<QLineEdit*>();
    if (!editor || !editor->isVisible())
        return false;
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    type(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The view lets the editor go once it has handed the text on.
    if (!QTest::qWaitFor([&] { return !editor || !editor->isVisible(); }, 5000))
        throw platform::Error(u"the editor of %1 in %2 did not close"_s.arg(field, grid->objectName()));
    return true;
}

QString ProgramFixture::insert(const QString& table, const QStringList& columns, const QStringList& values) {
    QStringList markers;
    // Two columns give ":p0, :p1". The values are bound to these markers, while table and column
    // names go into the SQL as they stand.
    for (qsizetype i = 0; i < columns.size(); ++i)
        markers.append(u":p%1"_s.arg(i));
    m_database->exec(u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(table, columns.join(u", "_s), markers.join(u", "_s)),
                     values);
    const QString key = keyOf(table);
    if (key.isEmpty())
        throw platform::Error(u"no such table: %1"_s.arg(table));
    // Takes the highest key as the new row's, which holds while the engine hands out rising keys
    // and nothing else inserts in between.
    const QList<QStringList> rows = m_database->rows(u"SELECT MAX(%1) FROM %2"_s.arg(key, table));
    return rows.value(0).value(0);
}

} // namespace test

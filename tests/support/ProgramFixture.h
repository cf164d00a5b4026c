#pragma once

#include "Program.h"
#include "TestDatabase.h"
#include "TestInteraction.h"

#include <QString>
#include <memory>

class QComboBox;
class QWidget;

namespace platform {
class DBGrid;
class SpeedButton;
} // namespace platform

namespace test {

// The real program over a throwaway inventory: seed rows into db() first, then start() creates
// Form1, DM and the editors exactly as the program does, and shows the main window offscreen.
// The helpers act as a person would: they switch tabs by clicking them and select rows by
// clicking the grid, failing the test with a clear message when a widget is missing or hidden.
class ProgramFixture {
public:
    explicit ProgramFixture(Schema schema = Schema::AsShipped);
    ~ProgramFixture();

    TestDatabase& db() { return *m_database; }
    TestInteraction& ui() { return *m_interaction; }

    // Starts the program; false when it ended at start-up (its error is in ui().errors()).
    bool start();
    Program& program() { return *m_program; }

    // Makes a tab of Form1 the active one, as a click on its caption does.
    static void showTab(QWidget* page);
    // Makes the tab that a control stands on the active one, as a click on its caption does.
    static void showTabOf(QWidget* control);
    // Clicks a row of a grid (on the grid's own tab, which is shown first).
    static void clickRow(platform::DBGrid* grid, int row);
    // Clicks a speed button (on its tab, shown first).
    static void press(platform::SpeedButton* button);
    // Types text into a box key by key, any characters (QTest::keyClicks knows only ASCII).
    static void type(QWidget* box, const QString& text);
    // Replaces the whole text of a box as a person does: selects all of it, deletes it and types
    // the new text key by key.
    static void retype(QWidget* box, const QString& text);
    static void retype(QComboBox* box, const QString& text);
    // The values of one column of a grid, top to bottom, as the grid shows them (reading the
    // whole list).
    static QStringList column(platform::DBGrid* grid, const QString& field);
    // The cell of a grid's row in the column of a field, as the view knows it.
    static QModelIndex cell(platform::DBGrid* grid, int row, const QString& field);
    // Types a text into a cell of a grid as a person does: a click on the cell of the row and
    // column, F2, all of the cell's text selected, the text, Enter; returns once the grid closed
    // its editor (and the cell's write ran). False when F2 opened no editor there.
    [[nodiscard]] static bool editCell(platform::DBGrid* grid, int row, const QString& field, const QString& text);

    // A row inserted into a table: the key the engine gave it, as text.
    QString insert(const QString& table, const QStringList& columns, const QStringList& values);

private:
    std::unique_ptr<TestInteraction> m_interaction;
    std::unique_ptr<TestDatabase> m_database;
    std::unique_ptr<Program> m_program;
};

} // namespace test

#pragma once

#include "Deferred.h"
#include "Widgets.h"
#include "dat.h"

#include <QStringList>

// The kinds of the editors' controls, whole, for whoever fills or reads them.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <initializer_list>

class EditorForm;

// Makes the editor's controls, once (EditorForm::makeControls).
void makeControlsOf(EditorForm* editor);

// A control of an editor. An editor makes all its controls together when it is first shown or
// one of them is first asked for, so that start-up builds no dialog before it is needed.
template <class W> class EditorControl : public platform::Deferred<W> {
public:
    explicit EditorControl(EditorForm* editor)
        : platform::Deferred<W>([editor] { makeControlsOf(editor); }) {}
    using platform::Deferred<W>::operator=;
};

// What the seven editor dialogs have in common: a fixed window, the `mode` the main window
// sets before each showing, and "Сохранить" / "Отмена" at the bottom left. Cancel and the
// close box (and Escape) end the dialog without writing; Save is each editor's own, most of them ending in
// saveRecord(). Ctrl+Enter, from any box, does what a click on "Сохранить" does.
//
// Shown in mode "edit", an editor remembers the record as it shows it: the current row of its
// list, which the main window fills it from. Its update is written only while the record is
// still so; when another program changed or removed it meanwhile, nothing is written, a message
// says so and the dialog stays open with what was typed. The same when the number typed into an
// editable number box names no record.
//
// The boxes stand in rows from the top, each with its caption at the left; the first box of
// the tab order has the focus whenever the dialog is shown.
class EditorForm : public platform::Form {
    Q_OBJECT
public:
    // "add" or "edit".
    QString mode;

    EditorControl<platform::SpeedButton> SpeedButton1{this}; // "Сохранить"
    EditorControl<platform::SpeedButton> SpeedButton2{this}; // "Отмена"

    virtual void SpeedButton1Click() = 0;
    void SpeedButton2Click();

    // Makes the controls, once; showing the editor or asking for one of its controls does it.
    void makeControls();
    void setVisible(bool visible) override;

protected:
    // What the editor writes: the data module's list it is filled from (looked up when needed:
    // editors may exist before the data module) and the shape of the record its update writes.
    void setRecord(platform::Query* TDM::*list, const TDM::RecordShape& shape);
    platform::Query* list() const;

    // The end of every Save: in mode "add" the insert of the values, in mode "edit" the update
    // of the values followed by the record's key, refused as written() says when the record is
    // no longer as found; then the list reopens (its first row current, the cascade following)
    // and the dialog closes.
    void saveRecord(const QString& insert, const QString& update, const QStringList& values, const QString& key);
    // The update alone, written only while the record is as found, for a Save that writes more
    // together with it.
    TDM::Update updateRecord(const QString& update, const QStringList& values, const QString& key);
    // Runs the writes of an edit of the record with the key as one change the log records, named
    // after the record's name as saved (see recordName); the record's row is watched first.
    void recordEdit(const QString& name, const QString& key, const std::function<void(changelog::Change&)>& writes);
    // The name the log calls the record by, from the values a Save writes: the value of the
    // column that names records of the table.
    virtual QString recordName(const QStringList& values) const;
    // True for an update that was written. Otherwise tells the person that another program changed
    // or removed the record (and who, and when, when the change log knows), and runs the list again so that opening the
    // editor anew shows what is stored, or that no record has the number typed; the dialog stays open.
    bool written(TDM::Update outcome);

    // boxLeft: where the boxes of the rows begin, right of the widest caption.
    EditorForm(const QString& caption, int width, int height, int boxLeft, QWidget* parent);

    // The editor's own controls, made, placed and chained for the keyboard (once, after the
    // buttons at the bottom).
    virtual void makeOwnControls() = 0;

    QLabel* newLabel(const QString& name, const QString& caption);
    platform::Edit* newEdit(const QString& name);
    platform::Edit* newReadOnlyEdit(const QString& name);
    platform::RichEdit* newMemo(const QString& name);
    QComboBox* newComboBox(const QString& name);
    QCheckBox* newCheckBox(const QString& name, const QString& caption);
    platform::SpeedButton* newButton(const QString& name, const QString& caption);

    // The next row: the caption (if any) at the left, then the boxes side by side, sharing
    // `width` (0: up to the right margin).
    void addRow(QLabel* label, std::initializer_list<QWidget*> boxes, int width = 0);
    // The caption at the left and a multi-line box from the row down to the buttons.
    void addRowToBottom(QLabel* label, QWidget* box);
    // The caption on a line of its own and a box of the full width under it, down to the buttons.
    void addBlockToBottom(QLabel* label, QWidget* box);

    // Where the next row begins, where its boxes begin and where it ends.
    int rowTop() const { return m_rowTop; }
    int boxLeft() const { return m_boxLeft; }
    int rowRight() const;
    // The step from one row to the next, and the height of a single-line box.
    static constexpr int kRowPitch = 28;
    static constexpr int kBoxHeight = 21;
    // The width of a box for a record number or a count.
    static constexpr int kNumberWidth = 81;

    // The order in which Tab walks the boxes; the first one has the focus when shown.
    void setTabChain(std::initializer_list<QWidget*> chain);

    void showEvent(QShowEvent* event) override;
    // Escape does what the close box does: the dialog ends and nothing is written.
    void keyPressEvent(QKeyEvent* event) override;

private:
    int buttonsTop() const;

    bool m_controlsMade = false;
    int m_boxLeft;
    int m_rowTop;
    QWidget* m_firstInTabOrder = nullptr;
    platform::Query* TDM::*m_list = nullptr;
    TDM::RecordShape m_shape;
    TDM::FoundRecord m_found;
    // The key of the last update, as typed.
    QString m_keySaved;
};

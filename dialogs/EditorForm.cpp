/*
 * Runs the life of an editor dialog: its controls are built once on demand, the record it shows is
 * remembered, and a save is written only against that memory. showEvent() takes the snapshot
 * m_found in mode "edit", and updateRecord() later hands it to the data module to compare.
 * Depending on the outcome, saveRecord() reopens the list and closes, or written() explains the
 * refusal and leaves the dialog open. A subclass must call setRecord() before any of this. Its
 * rows are laid out downwards by a running m_rowTop, which each add function moves on.
 */
#include "EditorForm.h"

#include "Interaction.h"
#include "Look.h"
#include "RowCheck.h"

#include <QKeyEvent>
#include <QShortcut>
#include <QShowEvent>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMargin = 8;
constexpr int kFirstRowTop = 12;
// Captions sit a little lower than the top of their box, so that the texts share a baseline.
constexpr int kCaptionDrop = 4;
constexpr int kGap = 6;
constexpr int kButtonWidth = 81;
constexpr int kButtonHeight = 25;

const QString kReopenToSee = u"\n\nЗакройте это окно и откройте запись снова: будут показаны сохранённые значения."_s;

// Who changed or removed the record last, and when, as the change log tells; empty when it does
// not know.
QString lastChangedBy(const QString& table, const QString& key) {
    const std::optional<changelog::ChangeLog::Author> author = DM->changeLog().lastChangeOf(table, key);
    if (!author)
        return {};
    // The four texts go into one arg() call, so a "%1" inside a user or computer name is not taken
    // for a placeholder, as it would be with chained calls.
    return u"\n\nПоследнее изменение записи: «%1», %2 UTC, пользователь %3 на компьютере %4."_s.arg(
        author->action, author->changedAt, author->osUser, author->osHost);
}

// Only a changed record gets the advice to reopen, as a removed one has no stored values left to
// show. Written yields an empty text.
QString refusal(TDM::Update outcome, const QString& key) {
    switch (outcome) {
    case TDM::Update::Written:
        break;
    case TDM::Update::Changed:
        return platform::refusalText(platform::RowWrite::Changed) + kReopenToSee;
    case TDM::Update::Removed:
        return platform::refusalText(platform::RowWrite::Removed);
    case TDM::Update::NoSuchKey:
        return u"Записи с номером «%1» нет. Ничего не сохранено."_s.arg(key);
    }
    return {};
}

} // namespace

// Builds no controls: makeOwnControls() is pure virtual here and cannot reach the subclass while
// the base is still being constructed.
EditorForm::EditorForm(const QString& caption, int width, int height, int boxLeft, QWidget* parent)
    : platform::Form(parent, Qt::Dialog)
    , m_boxLeft(boxLeft)
    , m_rowTop(kFirstRowTop) {
    setWindowTitle(caption);
    setClientSize(width, height);
    look::applyFormLook(*this);
}

// A free function, because EditorControl needs it in the header at a point where EditorForm is
// only declared.
void makeControlsOf(EditorForm* editor) {
    editor->makeControls();
}

void EditorForm::makeControls() {
    if (m_controlsMade)
        return;
    // Set before anything is made, so that a control asked for during the building does not start
    // it again.
    m_controlsMade = true;
    SpeedButton1 = newButton(u"SpeedButton1"_s, u"Сохранить"_s);
    SpeedButton2 = newButton(u"SpeedButton2"_s, u"Отмена"_s);
    platform::place(SpeedButton1.get(), kMargin, buttonsTop(), kButtonWidth, kButtonHeight);
    platform::place(SpeedButton2.get(), kMargin + kButtonWidth + kGap, buttonsTop(), kButtonWidth, kButtonHeight);
    SpeedButton1->onClick([this] { SpeedButton1Click(); });
    SpeedButton2->onClick([this] { SpeedButton2Click(); });
    // Shortcuts of the window, so that they reach it from every box: a multi-line box takes Enter
    // alone as a line break. The keypad's Enter is Qt::Key_Enter.
    for (const QKeyCombination key : {Qt::CTRL | Qt::Key_Return, Qt::CTRL | Qt::Key_Enter}) {
        auto* save = new QShortcut(QKeySequence(key), this);
        save->setContext(Qt::WindowShortcut);
        connect(save, &QShortcut::activated, SpeedButton1.get(), &platform::SpeedButton::click);
    }
    makeOwnControls();
}

void EditorForm::setVisible(bool visible) {
    // Built before the base class shows the window, so that showEvent() finds the first box of the
    // tab order. Hiding a dialog that was never shown builds nothing.
    if (visible)
        makeControls();
    platform::Form::setVisible(visible);
}

void EditorForm::SpeedButton2Click() {
    close();
}

void EditorForm::setRecord(platform::Query* TDM::*list, const TDM::RecordShape& shape) {
    m_list = list;
    m_shape = shape;
}

platform::Query* EditorForm::list() const {
    return DM->*m_list;
}

// The values must stand in the order of the shape's columns, since recordName() picks the name by
// position. With any other mode nothing is written, yet the list still reopens and the dialog
// closes.
void EditorForm::saveRecord(const QString& insert, const QString& update, const QStringList& values,
                            const QString& key) {
    if (mode == u"add"_s) {
        DM->insertRecorded(m_shape.table, recordName(values), insert, values);
    } else if (mode == u"edit"_s) {
        // Declared outside the lambda because recordEdit() returns nothing; the result of the
        // update is carried out through this variable.
        TDM::Update outcome = TDM::Update::Written;
        recordEdit(recordName(values), key, [&](changelog::Change&) { outcome = updateRecord(update, values, key); });
        if (!written(outcome))
            return;
    }
    DM->reopenWritten(list(), m_shape, {key, values});
    close();
}

void EditorForm::recordEdit(const QString& name, const QString& key,
                            const std::function<void(changelog::Change&)>& writes) {
    DM->recordChange(changelog::Verb::Edit, m_shape.table, name, key, [&](changelog::Change& change) {
        change.watchKey(m_shape.table, m_shape.keyColumn, key);
        writes(change);
    });
}

QString EditorForm::recordName(const QStringList& values) const {
    // A name column missing from the shape gives index -1, for which value() returns an empty name
    // instead of failing.
    return values.value(m_shape.columns.indexOf(changelog::kindOf(m_shape.table).nameColumn));
}

TDM::Update EditorForm::updateRecord(const QString& update, const QStringList& values, const QString& key) {
    // Kept apart from m_found.key, as the number box may hold another number than the record
    // shown; the refusal text quotes this one.
    m_keySaved = key;
    return DM->updateAsFound(update, values, key, m_shape, m_found);
}

bool EditorForm::written(TDM::Update outcome) {
    if (outcome == TDM::Update::Written)
        return true;
    // The change log is asked only in these two cases, and for the record as shown, not for the
    // number typed.
    const bool byAnother = outcome == TDM::Update::Changed || outcome == TDM::Update::Removed;
    platform::showMessage(refusal(outcome, m_keySaved) +
                          (byAnother ? lastChangedBy(m_shape.table, m_found.key) : QString()));
    // What another program stored is shown when the editor is opened anew. A number typed that
    // no record has changed nothing.
    if (outcome != TDM::Update::NoSuchKey)
        list()->refreshOn(m_shape.keyColumn, m_found.key);
    return false;
}

// Like the other new… functions, gives the control the form as its parent, which deletes it;
// callers must not.
QLabel* EditorForm::newLabel(const QString& name, const QString& caption) {
    auto* label = new QLabel(caption, this);
    label->setObjectName(name);
    return label;
}

platform::Edit* EditorForm::newEdit(const QString& name) {
    auto* edit = new platform::Edit(this);
    edit->setObjectName(name);
    return edit;
}

platform::Edit* EditorForm::newReadOnlyEdit(const QString& name) {
    platform::Edit* edit = newEdit(name);
    edit->setReadOnly(true);
    return edit;
}

platform::RichEdit* EditorForm::newMemo(const QString& name) {
    auto* memo = new platform::RichEdit(this);
    memo->setObjectName(name);
    return memo;
}

QComboBox* EditorForm::newComboBox(const QString& name) {
    auto* combo = new platform::ComboBox(this);
    combo->setObjectName(name);
    return combo;
}

QCheckBox* EditorForm::newCheckBox(const QString& name, const QString& caption) {
    auto* check = new QCheckBox(caption, this);
    check->setObjectName(name);
    return check;
}

platform::SpeedButton* EditorForm::newButton(const QString& name, const QString& caption) {
    auto* button = new platform::SpeedButton(caption, this);
    button->setObjectName(name);
    return button;
}

int EditorForm::rowRight() const {
    return width() - kMargin;
}

// Measured up from the bottom edge: a form 471 high puts the buttons at 471 - 8 - 25 = 438.
int EditorForm::buttonsTop() const {
    return height() - kMargin - kButtonHeight;
}

// Needs at least one box, as the width is divided by their count. Two boxes in a width of 321 get
// (321 - 6) / 2 = 157 each, the odd pixel staying free at the right. A null label leaves the
// caption's place empty.
void EditorForm::addRow(QLabel* label, std::initializer_list<QWidget*> boxes, int width) {
    if (label)
        platform::placeAt(label, kMargin, m_rowTop + kCaptionDrop);
    const int count = static_cast<int>(boxes.size());
    const int total = width > 0 ? width : rowRight() - m_boxLeft;
    const int each = (total - kGap * (count - 1)) / count;
    int left = m_boxLeft;
    for (QWidget* box : boxes) {
        platform::place(box, left, m_rowTop, each, kBoxHeight);
        left += each + kGap;
    }
    m_rowTop += kRowPitch;
}

void EditorForm::addRowToBottom(QLabel* label, QWidget* box) {
    platform::placeAt(label, kMargin, m_rowTop + kCaptionDrop);
    platform::place(box, m_boxLeft, m_rowTop, rowRight() - m_boxLeft, buttonsTop() - kMargin - m_rowTop);
    // The rows are used up: a row added after this would land on the buttons.
    m_rowTop = buttonsTop();
}

void EditorForm::addBlockToBottom(QLabel* label, QWidget* box) {
    platform::placeAt(label, kMargin, m_rowTop);
    // The box starts under the caption's actual height plus 2 pixels, and gives up that much of
    // its own height.
    const int boxTop = m_rowTop + label->height() + 2;
    platform::place(box, kMargin, boxTop, rowRight() - kMargin, buttonsTop() - kMargin - boxTop);
    m_rowTop = buttonsTop();
}

// Needs at least one widget. Qt takes the order in pairs, so a, b, c becomes a to b, then b to c.
void EditorForm::setTabChain(std::initializer_list<QWidget*> chain) {
    m_firstInTabOrder = *chain.begin();
    QWidget* previous = nullptr;
    for (QWidget* widget : chain) {
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

void EditorForm::keyPressEvent(QKeyEvent* event) {
    // Only a bare Escape closes; with a modifier held it goes on to the base class like other
    // keys.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    platform::Form::keyPressEvent(event);
}

// A spontaneous event comes from the window system, as when a minimised window is restored. The
// snapshot is then left alone, or the record would be compared with a later state than the one on
// screen. Outside mode "edit", or without a list or data module, an ordinary showing empties it,
// so nothing lingers from an earlier edit.
void EditorForm::showEvent(QShowEvent* event) {
    platform::Form::showEvent(event);
    // The main window has just filled the boxes from the current row of the list.
    if (!event->spontaneous())
        m_found = mode == u"edit"_s && m_list && DM ? TDM::foundIn(list(), m_shape) : TDM::FoundRecord{};
    if (m_firstInTabOrder)
        m_firstInTabOrder->setFocus(Qt::OtherFocusReason);
}

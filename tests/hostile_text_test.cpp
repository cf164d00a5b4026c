// Hostile texts through every box of every editor: typed in (or pasted, where a person could not
// type them), saved, then read back from the database, the grids, the captions, the Info texts,
// the user card and the machine report. Each comes back byte for byte, only the share's address
// trimmed, and no statement changes its shape: the tables and their rows are exactly those made.

#include "Interaction.h"
#include "MessageBox.h"
#include "ProgramFixture.h"
#include "ProgramTest.h"
#include "ReliabilitySupport.h"
#include "Unit2.h"
#include "dat.h"
#include "db_group_.h"
#include "db_machine_.h"
#include "db_net_hub__.h"
#include "db_share_permit.h"
#include "db_shares_.h"
#include "db_users_.h"
#include "pk.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

const QString kSeparator = u"\n\r\n\r"_s;
const QString kDashLine(45, u'-');

// What a person can type key by key; the rest (line breaks in a single-line box, carriage
// returns, a mebibyte) gets into a box as a paste does.
bool typeable(const QString& text) {
    if (text.size() > 200)
        return false;
    return std::none_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 32; });
}

void enter(QWidget* box, const QString& text) {
    if (typeable(text)) {
        test::ProgramFixture::retype(box, text);
        return;
    }
    if (auto* line = qobject_cast<QLineEdit*>(box))
        line->setText(text);
    else
        qobject_cast<platform::RichEdit*>(box)->setText(text);
}

void enter(QComboBox* box, const QString& text) {
    enter(box->lineEdit(), text);
}

// Characters 0 to 32 at both ends taken off, as the share's address is stored.
QString trimmed(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= 32)
        ++first;
    while (last > first && text.at(last - 1).unicode() <= 32)
        --last;
    return text.mid(first, last - first);
}

// The hostile texts, each for the single-line boxes and for the description boxes.
void addHostileTexts() {
    QTest::addColumn<QString>("text");        // into every single-line box
    QTest::addColumn<QString>("description"); // into every description box

    for (const auto& [name, text] : reliability::hostileTexts())
        QTest::newRow(name) << text << text;
    QTest::newRow("a mebibyte of description") << u"мегабайт"_s << reliability::mebibyteDescription();
}

} // namespace

class HostileTextTest : public test::ProgramTest {
    Q_OBJECT
private slots:

    void everyBoxKeepsItsText_data();
    void everyBoxKeepsItsText();
    void inPlaceEditsKeepTheText_data() { addHostileTexts(); }
    void inPlaceEditsKeepTheText();
    void realBoxesShowTheTextAsWritten();

private:
    // Opens an editor with its button, lets `fill` type into it, saves; the editor must close.
    void addThrough(platform::SpeedButton* add, EditorForm* editor, const std::function<void()>& fill);
};

void HostileTextTest::addThrough(platform::SpeedButton* add, EditorForm* editor, const std::function<void()>& fill) {
    bool shownAfterSave = true;
    f().ui().onModal([&](platform::Form&) {
        fill();
        f().press(editor->SpeedButton1);
        shownAfterSave = editor->isVisible();
    });
    f().press(add);
    f().ui().onModal({});
    QVERIFY2(f().ui().errors().isEmpty(), qPrintable(f().ui().errors().join(u'\n')));
    QVERIFY2(!shownAfterSave, qPrintable(editor->objectName()));
}

void HostileTextTest::everyBoxKeepsItsText_data() {
    addHostileTexts();
}

void HostileTextTest::everyBoxKeepsItsText() {
    QFETCH(QString, text);
    QFETCH(QString, description);
    const QString& t = text;
    const QString& d = description;
    QVERIFY(f().start());

    // Tab "Группа/Машина": a working group, a hub of that name, a hub whose number of ports is
    // the text, a machine on the first hub with the text in every box.
    addThrough(Form1->SpeedButton1, Form2, [&] {
        enter(Form2->working_group_name, t);
        enter(Form2->description, d);
    });
    addThrough(Form1->SpeedButton9, Form4, [&] {
        enter(Form4->net_hub_name, t);
        enter(Form4->number_ports, u"8"_s);
        enter(Form4->description, d);
    });
    addThrough(Form1->SpeedButton9, Form4, [&] {
        enter(Form4->net_hub_name, u"hub-2"_s);
        enter(Form4->number_ports, t);
    });
    addThrough(Form1->SpeedButton4, Form3, [&] {
        for (platform::Edit* box : {Form3->machine_name, Form3->ip_address, Form3->net_mask, Form3->inventory_number,
                                    Form3->model_name, Form3->model, Form3->owner_, Form3->division, Form3->room})
            enter(box, t);
        enter(Form3->id_utp_cable, u"1"_s);
        enter(Form3->net_hub, t);
        enter(Form3->description, d);
    });
    // The text as a port: the port check stops at the conversion, naming the text as it is.
    f().ui().onModal([&](platform::Form&) {
        enter(Form3->id_utp_cable, t);
        f().press(Form3->SpeedButton1);
    });
    f().press(Form1->SpeedButton6);
    QCOMPARE(f().ui().errors(), QStringList{u"'"_s + t + u"' is not a valid integer value"_s});
    f().ui().clearRecords();

    // Tabs "Пользователи", "Группы", "Доступ", "Ресурсы": a user on the machine found by its
    // name, a group with the user in it, the user on an access list, a share and a right on it.
    f().showTab(Form1->TabSheet2);
    addThrough(Form1->SpeedButton14, Form5, [&] {
        enter(Form5->user_name, t);
        enter(Form5->user_password, t);
        enter(Form5->user_password2, t);
        enter(Form5->machine_name, t);
        enter(Form5->description, d);
    });
    addThrough(Form1->SpeedButton22, Form6, [&] {
        enter(Form6->group_name, t);
        enter(Form6->description, d);
    });
    f().press(Form1->SpeedButton20);
    f().press(Form1->SpeedButton18);
    addThrough(Form1->SpeedButton26, Form7, [&] {
        enter(Form7->share_name, t);
        enter(Form7->share_address, t);
        enter(Form7->description, d);
    });
    QString groupShownInRightEditor;
    addThrough(Form1->SpeedButton30, Form8, [&] {
        groupShownInRightEditor = Form8->group_name->text();
        Form8->CheckBox1->click();
    });
    QCOMPARE(groupShownInRightEditor, t);
    QVERIFY2(f().ui().errors().isEmpty(), qPrintable(f().ui().errors().join(u'\n')));

    // The database holds the text exactly, in exactly the rows made.
    auto& db = f().db();
    const QString machine = db.rows(u"SELECT id_machine FROM db_machine"_s).value(0).value(0);
    const QString user = db.rows(u"SELECT id_user FROM db_users"_s).value(0).value(0);
    const QString group = db.rows(u"SELECT id_group FROM db_group"_s).value(0).value(0);
    const QString share = db.rows(u"SELECT id_share FROM db_shares"_s).value(0).value(0);
    const QString workingGroup = db.rows(u"SELECT id_working_group FROM db_working_group"_s).value(0).value(0);
    QCOMPARE(db.rows(u"SELECT working_group_name, description FROM db_working_group"_s), (QList<QStringList>{{t, d}}));
    QCOMPARE(db.rows(u"SELECT net_hub_name, number_ports, description FROM db_net_hub ORDER BY id_net_hub"_s),
             (QList<QStringList>{{t, u"8"_s, d}, {u"hub-2"_s, t, QString()}}));
    QCOMPARE(db.rows(u"SELECT machine_name, ip_address, net_mask, id_working_group, inventory_number, model_name, "
                     u"model, owner, division, room, id_utp_cable, net_hub, description FROM db_machine"_s),
             (QList<QStringList>{{t, t, t, workingGroup, t, t, t, t, t, t, u"1"_s, t, d}}));
    QCOMPARE(db.rows(u"SELECT user_name, user_password, id_machine, description FROM db_users"_s),
             (QList<QStringList>{{t, t, machine, d}}));
    QCOMPARE(db.rows(u"SELECT id_machine, group_name, description FROM db_group"_s),
             (QList<QStringList>{{machine, t, d}}));
    QCOMPARE(db.rows(u"SELECT id_user, id_group FROM db_group_and_users"_s), (QList<QStringList>{{user, group}}));
    QCOMPARE(db.rows(u"SELECT id_user, id_machine FROM db_local_users_allow"_s), (QList<QStringList>{{user, machine}}));
    QCOMPARE(db.rows(u"SELECT share_name, id_machine, share_address, description FROM db_shares"_s),
             (QList<QStringList>{{t, machine, trimmed(t), d}}));
    QCOMPARE(db.rows(u"SELECT id_share, id_group, full_access, changes, reading FROM db_share_permit"_s),
             (QList<QStringList>{{share, group, u"1"_s, u"0"_s, u"0"_s}}));
    for (const QString& empty : {u"db_local_users_deny"_s, u"db_net_users_allow"_s, u"db_net_users_deny"_s})
        QCOMPARE(db.rows(u"SELECT * FROM %1"_s.arg(empty)), QList<QStringList>());

    // The grids and the captions.
    const auto column = test::ProgramFixture::column;
    QCOMPARE(column(Form1->DBGrid1, u"working_group_name"_s), QStringList{t});
    QCOMPARE(column(Form1->DBGrid3, u"net_hub_name"_s), (QStringList{t, u"hub-2"_s}));
    QCOMPARE(column(Form1->DBGrid3, u"number_ports"_s), (QStringList{u"8"_s, t}));
    for (const QString& field : {u"machine_name"_s, u"ip_address"_s, u"net_mask"_s, u"inventory_number"_s,
                                 u"model_name"_s, u"model"_s, u"owner"_s, u"division"_s, u"room"_s, u"net_hub"_s})
        QCOMPARE(column(Form1->DBGrid2, field), QStringList{t});
    QCOMPARE(column(Form1->DBGrid16, u"description"_s), QStringList{d});
    QCOMPARE(column(Form1->DBGrid4, u"user_name"_s), QStringList{t});
    QCOMPARE(column(Form1->DBGrid5, u"user_name"_s), QStringList{t});
    QCOMPARE(column(Form1->DBGrid10, u"group_name"_s), QStringList{t});
    QCOMPARE(column(Form1->DBGrid11, u"user_name"_s), QStringList{t});
    QCOMPARE(column(Form1->DBGrid13, u"share_name"_s), QStringList{t});
    QCOMPARE(column(Form1->DBGrid13, u"share_address"_s), QStringList{trimmed(t)});
    QCOMPARE(column(Form1->DBGrid15, u"group_name"_s), QStringList{t});
    for (QLabel* label : {Form1->Label3, Form1->Label4, Form1->Label8, Form1->Label11, Form1->Label14, Form1->Label19,
                          Form1->Label24}) {
        QCOMPARE(label->text(), t);
        // Shown as written: a name that looks like markup is not formatted as such.
        QVERIFY(label->textFormat() == Qt::PlainText || !Qt::mightBeRichText(label->text()));
    }
    QCOMPARE(Form1->Label6->text(), t + u"   Портов: 8"_s);
    QCOMPARE(Form1->Label16->text(), u"Состав группы ("_s + t + u')');
    QCOMPARE(Form1->Label22->text(), u"Разрешения для ("_s + t + u')');

    // The Info texts and the user card, the password shown.
    Form1->CheckBox2->setChecked(false);
    const QString card = u"Рабочая группа :   "_s + t + kSeparator + u"Машина:   "_s + t + kSeparator +
                         u"IP адрес:   "_s + t + kSeparator +
                         u"-------------------------------------------------------- "_s + kSeparator +
                         u"Имя пользователя:   "_s + t + kSeparator + u"Пароль:   "_s + t + kSeparator +
                         u"-----------------------Описание------------------------- "_s + kSeparator + d;
    f().ui().clearRecords();
    for (platform::SpeedButton* info :
         {Form1->SpeedButton7, Form1->SpeedButton8, Form1->SpeedButton12, Form1->SpeedButton17, Form1->SpeedButton25,
          Form1->SpeedButton29, Form1->SpeedButton33})
        f().press(info);
    const QStringList infos = f().ui().messages();
    QCOMPARE(infos.size(), 7);
    QCOMPARE(infos.at(0), u"название: "_s + t + kSeparator + u"описание: "_s + d);
    QVERIFY(infos.at(1).startsWith(u"Рабочая группа :   "_s + t + kSeparator + u"Номер:   "_s + machine + kSeparator +
                                   u"Имя:   "_s + t + kSeparator + u"IP адрес:   "_s + t + kSeparator));
    QVERIFY(infos.at(1).endsWith(u"Кабинет:   "_s + t + kSeparator +
                                 u"-----------------------Описание------------------------- "_s + kSeparator + d));
    QCOMPARE(infos.at(2),
             u"название: "_s + t + kSeparator + u"колличество портов: 8"_s + kSeparator + u"описание: "_s + d);
    QCOMPARE(infos.at(3), card);
    QCOMPARE(Form1->RichEdit1->text(), card);
    QCOMPARE(infos.at(4), u"название:     "_s + t + kSeparator + u"------------------описание------------------- "_s +
                              kSeparator + d);
    QCOMPARE(infos.at(5), u"название:     "_s + t + kSeparator + u"адрес:    "_s + trimmed(t) + kSeparator +
                              u"------------------описание------------------- "_s + kSeparator + d);
    QCOMPARE(infos.at(6), u"Ресурс:     "_s + t + kSeparator + u"группа:    "_s + t + kSeparator +
                              u"------------------Доступ - разрешено:------------------- "_s + kSeparator +
                              u"Полный доступ  , "_s);

    // The machine report: every value as stored, the descriptions trimmed.
    f().press(Form1->SpeedButton34);
    const QString report = Form1->RichEdit2->text();
    const QString describedAs = kDashLine + u"\r\n"_s + trimmed(d) + u"\r\n"_s;
    for (const QString& line :
         {u"Имя      : "_s + t + u"\r\n"_s, u"Модель        : "_s + t + u" - "_s + t + u"\r\n"_s,
          u"Хаб                : "_s + t + u"\r\n"_s, u"Описание хаба\r\n"_s + describedAs,
          u"Рабочая группа  : "_s + t + u"\r\n"_s, u"Описание группы\r\n"_s + describedAs,
          u"Описание машины\r\n"_s + describedAs,
          u"1. Пользователь : "_s + t + u"\r\nПароль       : "_s + t + u"\r\n"_s, u"\r\n1."_s + t + u"\r\n"_s,
          u"1.Группа :  "_s + t + u"\r\nПользователи : \r\n1. "_s + t + u"\r\n"_s,
          u"1.Имя     : "_s + t + u"\r\nАдрес   : "_s + trimmed(t) + u"\r\nОписание\r\n"_s + describedAs,
          u"1.Группа  "_s + t + u" :   Полный доступ ,\r\n"_s})
        QVERIFY2(report.contains(line), qPrintable(line.left(200)));
    QVERIFY(f().ui().errors().isEmpty());
}

// The cells of the live lists, edited in place: the layer's own update by the row's key.
void HostileTextTest::inPlaceEditsKeepTheText() {
    QFETCH(QString, text);
    test::OfficeBuilder b = seed();
    const QString group = b.workingGroup(u"старое"_s);
    b.hub(u"hub"_s, u"8"_s);
    const QString machine = b.machine({.name = u"старое"_s, .workingGroup = group, .hub = u"hub"_s});
    b.user(u"старое"_s, {}, machine);
    b.group(machine, u"старое"_s);
    b.share(u"старое"_s, machine);
    QVERIFY(f().start());

    // The machine first: a renamed hub takes the machine list to that name's machines.
    const std::tuple<platform::DBGrid*, QString, QString> cells[] = {
        {Form1->DBGrid2, u"machine_name"_s, u"db_machine"_s},
        {Form1->DBGrid4, u"user_name"_s, u"db_users"_s},
        {Form1->DBGrid10, u"group_name"_s, u"db_group"_s},
        {Form1->DBGrid13, u"share_name"_s, u"db_shares"_s},
        {Form1->DBGrid1, u"working_group_name"_s, u"db_working_group"_s},
        {Form1->DBGrid3, u"net_hub_name"_s, u"db_net_hub"_s},
    };
    for (const auto& [grid, field, table] : cells) {
        f().clickRow(grid, 0);
        platform::QueryTableModel* model = grid->tableModel();
        int shown = 0;
        while (shown < model->columnCount() &&
               model->query()->columnName(model->queryColumn(shown)).compare(field, Qt::CaseInsensitive) != 0)
            ++shown;
        const QModelIndex cell = grid->model()->index(0, shown);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        QTest::keyClick(grid, Qt::Key_F2);
        auto* editor = grid->viewport()->findChild<QLineEdit*>();
        QVERIFY2(editor, qPrintable(field));
        enter(editor, text);
        // The view hands the text on once the editor has closed, from the event loop.
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(test::ProgramFixture::column(grid, field), QStringList{text});
        QVERIFY2(f().ui().errors().isEmpty(), qPrintable(f().ui().errors().join(u'\n')));
        QCOMPARE(f().db().rows(u"SELECT %1 FROM %2"_s.arg(field, table)), QList<QStringList>{{text}});
    }
}

// The program's own message and error boxes, which the tests' stand-in replaces elsewhere, show
// an Info text that looks like markup as written.
void HostileTextTest::realBoxesShowTheTextAsWritten() {
    platform::Interaction& standIn = platform::Interaction::current();
    platform::Interaction::install(nullptr);
    const QString text = u"название: <b>жирный</b> &lt;i&gt;"_s + kSeparator;
    for (const auto show : {&platform::showMessage, &platform::showError}) {
        QString shownText;
        QString shownLines;
        QTimer poll;
        int polls = 0;
        // The box runs its own loop: it is read and closed from a timer, or given up after seconds.
        connect(&poll, &QTimer::timeout, this, [&] {
            if (auto* box = qobject_cast<platform::MessageBox*>(QApplication::activeModalWidget())) {
                shownText = box->textView()->text();
                shownLines = box->textView()->toPlainText();
                box->accept();
            } else if (++polls > 500 && QApplication::activeModalWidget()) {
                QApplication::activeModalWidget()->close();
            }
        });
        poll.start(10);
        show(text);
        poll.stop();
        QCOMPARE(shownText, text);
        // The markup shows as its characters; the separator as a blank line.
        QCOMPARE(shownLines, u"название: <b>жирный</b> &lt;i&gt;\n\n"_s);
    }
    platform::Interaction::install(&standIn);
}

ORVELLA_TEST_MAIN(HostileTextTest)
#include "hostile_text_test.moc"

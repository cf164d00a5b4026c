// The inventory on a three-node Galera cluster, as several sites keep it: two copies of the program
// on two nodes changing one record, a node killed under a working program, and that node coming
// back in step with the others.
//
// Runs on the cluster that scripts/test starts (scripts/mariadb-cluster.sh), named by
// ORVELLA_TEST_CLUSTER_DIR; skipped without it. It kills and starts node 1 again, so it runs
// alone, after the suites that use node 1 as their server.

#include "Error.h"
#include "OtherCopy.h"
#include "PrivateServer.h"
#include "ProgramTest.h"
#include "dat.h"
#include "db_machine_.h"
#include "pk.h"

#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kChanged = u"Эту запись уже изменил другой пользователь, пока она была открыта здесь. Ничего не "
                         u"сохранено."_s;
const QString kConflict = u"Другой администратор изменил те же данные в тот же момент: ничего не сохранено"_s;
const QString kServerGone = u"Сервер базы данных не отвечает или связь с ним прервалась"_s;

const QStringList kTables = {
    u"db_working_group"_s,    u"db_machine"_s,         u"db_net_hub"_s,        u"db_users"_s, u"db_local_users_allow"_s,
    u"db_local_users_deny"_s, u"db_net_users_allow"_s, u"db_net_users_deny"_s, u"db_group"_s, u"db_group_and_users"_s,
    u"db_shares"_s,           u"db_share_permit"_s,
};

// The cluster of this run: its folder, the nodes' one SQL port, root's password.
class Cluster {
public:
    Cluster()
        : m_folder(qEnvironmentVariable("ORVELLA_TEST_CLUSTER_DIR")) {
        m_port = readAll(u"port"_s).split(u'\n').value(0).trimmed();
        m_password = readAll(u"password"_s).trimmed();
    }

    const QString& port() const { return m_port; }
    const QString& password() const { return m_password; }
    // Node N's address and port, as a data source's SERVER names it.
    QString address(int node) const { return u"127.0.0.%1:%2"_s.arg(node).arg(m_port); }

    // What a statement gives on node N, read by the mariadb client on the node's socket: its rows,
    // each as its values separated by tabs.
    QStringList rows(int node, const QString& sql) const {
        QProcess client;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"MYSQL_PWD"_s, m_password);
        client.setProcessEnvironment(environment);
        client.start(u"mariadb"_s, {u"--no-defaults"_s, u"--socket=%1/node%2/mysqld.sock"_s.arg(m_folder).arg(node),
                                    u"-uroot"_s, u"-N"_s, u"-B"_s, u"-e"_s, sql});
        if (!client.waitForFinished(test::kProcessWait) || client.exitCode() != 0)
            throw platform::Error(u"node %1 did not answer %2: %3"_s.arg(node).arg(
                sql, QString::fromLocal8Bit(client.readAllStandardError())));
        return QString::fromUtf8(client.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }

    void kill(int node) const { script({u"kill"_s, m_folder, QString::number(node)}); }
    // Node N again on its data, once it is back in step with the others.
    void restart(int node) const { script({u"restart"_s, m_folder, QString::number(node)}); }
    bool running(int node) const {
        return QProcess::execute(u"bash"_s, {scriptPath(), u"running"_s, m_folder, QString::number(node)}) == 0;
    }

private:
    static QString scriptPath() {
        return QFileInfo(QStringLiteral(__FILE__)).dir().filePath(u"../scripts/mariadb-cluster.sh"_s);
    }
    void script(const QStringList& arguments) const { test::run(u"bash"_s, QStringList{scriptPath()} + arguments); }
    QString readAll(const QString& name) const {
        QFile file(m_folder + u'/' + name);
        if (!file.open(QIODevice::ReadOnly))
            throw platform::Error(u"the cluster's %1 is not known: %2"_s.arg(name, file.errorString()));
        return QString::fromUtf8(file.readAll());
    }

    QString m_folder;
    QString m_port;
    QString m_password;
};

} // namespace

class ClusterTest : public test::ProgramTest {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void twoSitesChangeOneRecord();
    void nodeKilledUnderAWorkingProgram();

private:
    // pk names these nodes, in this order, for the driver's failover.
    void pointPkAt(const QList<int>& nodes);
    // The description of pc-1 as node N stores it.
    QString descriptionOn(int node);
    // Saves a new description of the current machine in its editor; what the program said.
    QStringList saveDescription(const QString& text);
    QString nodeOfTheProgram();

    std::optional<Cluster> m_cluster;
    QString m_machine;
};

void ClusterTest::initTestCase() {
    if (!qEnvironmentVariableIsSet("ORVELLA_TEST_CLUSTER_DIR"))
        QSKIP("no cluster: scripts/test starts one and names it in ORVELLA_TEST_CLUSTER_DIR");
    m_cluster.emplace();
    // The fixture's databases are made on node 1, by TCP as the other sites reach it.
    qunsetenv("ORVELLA_TEST_MARIADB_SOCKET");
    qputenv("ORVELLA_TEST_MARIADB_PORT", m_cluster->port().toLocal8Bit());
    qputenv("ORVELLA_TEST_MARIADB_PASSWORD", m_cluster->password().toLocal8Bit());
    qputenv("ORVELLA_TEST_ENGINE", "mariadb");
}

void ClusterTest::init() {
    if (!m_cluster->running(1))
        m_cluster->restart(1);
    ProgramTest::init();
    test::OfficeBuilder b = seed();
    const QString office = b.workingGroup(u"Офис"_s);
    b.hub(u"hubA"_s, u"8"_s);
    m_machine = b.machine(
        {.name = u"pc-1"_s, .workingGroup = office, .port = u"1"_s, .hub = u"hubA"_s, .description = u"у окна"_s});
}

void ClusterTest::cleanup() {
    f().ui().onModal({});
    // A node left down would take the next fixture's server away.
    if (!m_cluster->running(1))
        m_cluster->restart(1);
    ProgramTest::cleanup();
}

void ClusterTest::pointPkAt(const QList<int>& nodes) {
    // As orvella-setup writes it: one server with PORT beside it, several each with its port.
    if (nodes.size() == 1) {
        f().db().setDataSourceEntry("SERVER", u"127.0.0.%1"_s.arg(nodes.first()));
        f().db().setDataSourceEntry("PORT", m_cluster->port());
        return;
    }
    QStringList servers;
    for (int node : nodes)
        servers.append(m_cluster->address(node));
    f().db().setDataSourceEntry("SERVER", servers.join(u','));
    f().db().setDataSourceEntry("PORT", QString());
}

QString ClusterTest::descriptionOn(int node) {
    return m_cluster
        ->rows(node,
               u"SELECT description FROM %1.db_machine WHERE id_machine=%2"_s.arg(f().db().databaseName(), m_machine))
        .value(0);
}

QStringList ClusterTest::saveDescription(const QString& text) {
    const qsizetype said = f().ui().messages().size() + f().ui().errors().size();
    f().ui().onModal([&](platform::Form&) {
        test::ProgramFixture::retype(Form3->description, text);
        test::ProgramFixture::press(Form3->SpeedButton1);
        if (Form3->isVisible())
            Form3->close();
    });
    f().press(Form1->SpeedButton6);
    f().ui().onModal({});
    return (f().ui().messages() + f().ui().errors()).mid(said);
}

QString ClusterTest::nodeOfTheProgram() {
    TDM::lookup(DM->Q, u"SELECT @@wsrep_node_name AS node"_s, {});
    return DM->Q->fieldByName(u"node"_s);
}

void ClusterTest::twoSitesChangeOneRecord() {
    // This copy on node 2, the other site's on node 1; each finds pc-1 as it is.
    pointPkAt({2});
    QVERIFY(f().start());
    QCOMPARE(nodeOfTheProgram(), u"node2"_s);
    pointPkAt({1});
    // Made while pk names the node it is to reach.
    test::OtherCopy otherSite;
    const TDM::RecordShape shape{u"db_machine"_s, u"id_machine"_s, {u"description"_s}};
    const TDM::FoundRecord found = TDM::foundIn(otherSite.dm().Query2, shape);
    QCOMPARE(found.key, m_machine);

    // With the editor open here, the other site saves first; this Save comes right after, on
    // a node that may not have applied the other's change yet. Either it sees the change, or the
    // cluster finds the two in conflict when it commits and it runs again and sees it then: told
    // either way, and the other's description stays.
    QStringList said;
    f().ui().onModal([&](platform::Form&) {
        QCOMPARE(otherSite.dm().updateAsFound(u"UPDATE db_machine SET description=:description WHERE id_machine=:id"_s,
                                              {u"у двери"_s}, m_machine, shape, found),
                 TDM::Update::Written);
        test::ProgramFixture::retype(Form3->description, u"в серверной"_s);
        test::ProgramFixture::press(Form3->SpeedButton1);
        if (Form3->isVisible())
            Form3->close();
    });
    f().press(Form1->SpeedButton6);
    f().ui().onModal({});
    said = f().ui().messages() + f().ui().errors();
    QCOMPARE(said.size(), 1);
    QVERIFY2(said.first().startsWith(kChanged) || said.first().contains(kConflict), qPrintable(said.first()));
    for (int node = 1; node <= 3; ++node)
        QCOMPARE(descriptionOn(node), u"у двери"_s);
}

void ClusterTest::nodeKilledUnderAWorkingProgram() {
    pointPkAt({1, 2, 3});
    QVERIFY(f().start());
    QCOMPARE(nodeOfTheProgram(), u"node1"_s);
    QCOMPARE(saveDescription(u"до сбоя"_s), QStringList());
    const qsizetype asked = f().ui().passwordRequests().size();

    m_cluster->kill(1);
    // The action under way when the node went is told; the next goes on through node 2, the
    // password asked once more as at any new connection.
    const QStringList failed = saveDescription(u"во время сбоя"_s);
    QCOMPARE(failed.size(), 1);
    QVERIFY2(failed.first().contains(kServerGone), qPrintable(failed.first()));
    QCOMPARE(saveDescription(u"после сбоя"_s), QStringList());
    QCOMPARE(f().ui().passwordRequests().size(), asked + 1);
    QCOMPARE(nodeOfTheProgram(), u"node2"_s);
    for (int node = 2; node <= 3; ++node)
        QCOMPARE(descriptionOn(node), u"после сбоя"_s);
    // Nothing written before the failure is lost.
    QCOMPARE(m_cluster->rows(2, u"SELECT COUNT(*) FROM %1.db_machine"_s.arg(f().db().databaseName())),
             QStringList{u"1"_s});

    // Node 1 comes back with what was written while it was down: every table's checksum as on
    // the others.
    m_cluster->restart(1);
    QCOMPARE(descriptionOn(1), u"после сбоя"_s);
    QStringList tables;
    for (const QString& table : kTables)
        tables.append(f().db().databaseName() + u'.' + table);
    const QString checksums = u"CHECKSUM TABLE "_s + tables.join(u", "_s);
    const QStringList onNode1 = m_cluster->rows(1, checksums);
    QCOMPARE(onNode1.size(), kTables.size());
    QCOMPARE(m_cluster->rows(2, checksums), onNode1);
    QCOMPARE(m_cluster->rows(3, checksums), onNode1);
}

ORVELLA_TEST_MAIN(ClusterTest)
#include "cluster_test.moc"

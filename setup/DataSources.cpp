/*
 * Looks up, writes and temporarily swaps ODBC data sources. Reads go through unixODBC's installer
 * library, one config mode at a time, while the user's ini file is edited as text and replaced
 * whole. The library caches what it has read, so each change of the ini file or of ODBCINI here
 * ends by flushing that cache; otherwise a later lookup or connect in the same process could get
 * the old answer. The config mode, the cache and the environment are shared by the whole process.
 */
#include "DataSources.h"

#include "Database.h"
#include "Error.h"
#include "OdbcProfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringList>
#include <QtGlobal>
#include <odbcinst.h>
#include <pwd.h>
#include <unistd.h>

namespace setup {

using namespace Qt::StringLiterals;

namespace {

// odbc.ini's answer in the current config mode; an answer that may have been cut is refused
// rather than taken for the whole.
QByteArray profile(const char* section, const char* key) {
    const std::optional<QByteArray> answer = platform::odbcProfile(section, key);
    // A null section is a request for the section names, so this case has no name to put in the
    // message.
    if (!answer && !section)
        throw platform::Error(u"odbc.ini holds more sections than can be read whole"_s);
    if (!answer)
        throw platform::Error(
            u"odbc.ini holds more under [%1] than can be read whole"_s.arg(QString::fromUtf8(section)));
    return *answer;
}

// Reads go to the files of one config mode while this lives; then to both again, however the
// reading ended.
class ConfigMode {
public:
    explicit ConfigMode(UWORD mode) { SQLSetConfigMode(mode); }
    // Sets both modes rather than the previous one, so a nested ConfigMode would end the outer
    // one's restriction early.
    ~ConfigMode() { SQLSetConfigMode(ODBC_BOTH_DSN); }
    ConfigMode(const ConfigMode&) = delete;
    ConfigMode& operator=(const ConfigMode&) = delete;
};

// A null section lists the sections, otherwise the keys of that section. The answer is a run of
// names split by NUL bytes, and the empty pieces that its terminators leave are skipped.
QStringList profileNames(const char* section) {
    QStringList names;
    for (const QByteArray& name : profile(section, nullptr).split('\0'))
        if (!name.isEmpty())
            names.append(QString::fromUtf8(name));
    return names;
}

// The section of that name in the files of one config mode, read through the installer library.
std::optional<Attributes> readSection(UWORD mode, const QString& name) {
    // Has to outlive the loop: the names, keys and values must all come from the same file.
    const ConfigMode files(mode);
    std::optional<Attributes> found;
    for (const QString& section : profileNames(nullptr)) {
        if (section.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // Keeps the file's own spelling for the lookups below, whatever case the caller used.
        const QByteArray sectionName = section.toUtf8();
        Attributes attributes;
        for (const QString& key : profileNames(sectionName.constData()))
            attributes.append({key, QString::fromUtf8(profile(sectionName.constData(), key.toUtf8().constData()))});
        // A section without keys still counts as found, with an empty list; nullopt means that
        // there is no such section.
        found = attributes;
        break;
    }
    return found;
}

// Does no escaping, so callers run requireWritable first. The text ends in a line break, which
// withSection counts on.
QString sectionText(const QString& name, const Attributes& attributes) {
    QString text = u"[%1]\n"_s.arg(name);
    for (const auto& [key, value] : attributes)
        text += key + u'=' + value + u'\n';
    return text;
}

// An odbc.ini line cannot carry a line break, and blanks at either end of a value are lost.
void requireWritable(const Attributes& attributes) {
    static const QRegularExpression control(u"[\\x00-\\x1f\\x7f]"_s);
    for (const auto& [key, value] : attributes)
        if (value.contains(control) || value.trimmed() != value)
            throw platform::Error(u"The value of %1 cannot be written to odbc.ini: '%2'"_s.arg(key, value));
}

bool isBlankOrComment(const QString& line) {
    const QString text = line.trimmed();
    return text.isEmpty() || text.startsWith(u'#') || text.startsWith(u';');
}

// The lines of an ini file with the section [name] replaced, or the section appended.
QString withSection(const QString& text, const QString& name, const QString& section) {
    static const QRegularExpression header(u"^\\s*\\[([^\\]]*)\\]\\s*$"_s);
    // Splitting an empty text would give one empty line, and the new file would then start with a
    // blank one.
    QStringList lines = text.isEmpty() ? QStringList() : text.split(u'\n');
    if (text.endsWith(u'\n'))
        lines.removeLast();
    qsizetype begin = -1;
    qsizetype end = lines.size();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch match = header.match(lines.at(i));
        if (!match.hasMatch())
            continue;
        // The first header after the match closes the section; a later section of the same name is
        // left alone.
        if (begin >= 0) {
            end = i;
            break;
        }
        if (match.captured(1).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            begin = i;
    }
    // Drops the empty piece after the section's closing line break.
    QStringList sectionLines = section.split(u'\n');
    sectionLines.removeLast();
    if (begin < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines.append(QString());
        lines += sectionLines;
    } else {
        // Blank and comment lines after its last entry belong to what follows: they stay.
        while (end > begin + 1 && isBlankOrComment(lines.at(end - 1)))
            --end;
        // For the lines [pk], A=1, blank, # note, [x], begin is 0 and end moves back from 4 to 2,
        // so only the first two lines are replaced. Comments between two entries go with the old
        // section.
        lines.remove(begin, end - begin);
        for (qsizetype i = 0; i < sectionLines.size(); ++i)
            lines.insert(begin + i, sectionLines.at(i));
    }
    return lines.join(u'\n') + u'\n';
}

} // namespace

// The first match wins, ignoring case. An absent key and an empty value both come back empty.
QString attribute(const Attributes& attributes, const QString& key) {
    for (const auto& [name, value] : attributes)
        if (name.compare(key, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

// ODBCINI wins over the home folder. While a ScratchDataSource lives this is the scratch file, so
// a permanent source must be written after it is gone, as runMariaDb does.
QString userIniPath() {
    if (qEnvironmentVariableIsSet("ODBCINI"))
        return qEnvironmentVariable("ODBCINI");
    const passwd* account = getpwuid(getuid());
    const QString home = account && account->pw_dir ? QString::fromLocal8Bit(account->pw_dir) : u"/home"_s;
    return home + u"/.odbc.ini"_s;
}

QString systemIniPath() {
    const QString folder = qEnvironmentVariableIsSet("ODBCSYSINI") ? qEnvironmentVariable("ODBCSYSINI") : u"/etc"_s;
    return folder + u"/odbc.ini"_s;
}

// The user's source hides a system one of the same name.
std::optional<DataSourceEntry> findDataSource(const QString& name) {
    if (std::optional<Attributes> user = readSection(ODBC_USER_DSN, name))
        return DataSourceEntry{true, userIniPath(), *user};
    if (std::optional<Attributes> system = readSection(ODBC_SYSTEM_DSN, name))
        return DataSourceEntry{false, systemIniPath(), *system};
    return std::nullopt;
}

void openDataSource(platform::Database& database, const QString& name) {
    if (!findDataSource(name))
        throw platform::Error(
            u"There is no data source %1 (looked in %2 and %3)."_s.arg(name, userIniPath(), systemIniPath()));
    try {
        database.open(name, kProgramUser); // NOLINT(readability-suspicious-call-argument): the data source by its name
    } catch (const platform::Error& e) {
        throw platform::Error(u"The data source %1 does not connect: %2"_s.arg(name, e.text().trimmed()));
    }
}

// Values are checked before any file is touched, so a refused one changes nothing.
void writeUserDataSource(const QString& name, const Attributes& attributes) {
    requireWritable(attributes);
    const QString path = userIniPath();
    QString text;
    QFile existing(path);
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly))
            throw platform::Error(u"Cannot read %1: %2"_s.arg(path, existing.errorString()));
        text = QString::fromUtf8(existing.readAll());
        existing.close();
    } else {
        QDir().mkpath(QFileInfo(path).absolutePath());
    }

    // Written aside and moved in whole: an interrupted write leaves the old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw platform::Error(u"Cannot write %1: %2"_s.arg(path, file.errorString()));
    // The new file appears under its path only at commit, so this still tells whether there was an
    // old one. A file made here is for its owner alone.
    if (!existing.exists())
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A failed write needs no check here: QSaveFile remembers it and commit then returns false.
    file.write(withSection(text, name, sectionText(name, attributes)).toUtf8());
    if (!file.commit())
        throw platform::Error(u"Cannot write %1: %2"_s.arg(path, file.errorString()));
    forgetCachedConfiguration();
}

void forgetCachedConfiguration() {
    // Any successful write through the installer library clears its whole cache; one to a file
    // of our own leaves the real configuration untouched.
    QTemporaryDir folder;
    // Without a temporary folder the cache stays as it is, and no error is raised.
    if (!folder.isValid())
        return;
    const QByteArray scratch = folder.filePath(u"flush.ini"_s).toLocal8Bit();
    SQLWritePrivateProfileString("flush", "flush", "1", scratch.constData());
}

ScratchDataSource::ScratchDataSource(const Attributes& attributes) {
    requireWritable(attributes);
    if (!m_folder.isValid())
        throw platform::Error(u"Cannot make a temporary folder: %1"_s.arg(m_folder.errorString()));
    const QString path = m_folder.filePath(u"odbc.ini"_s);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(sectionText(name, attributes).toUtf8()) < 0)
        throw platform::Error(u"Cannot write %1: %2"_s.arg(path, file.errorString()));
    file.close();
    if (qEnvironmentVariableIsSet("ODBCINI"))
        m_previousOdbcIni = qgetenv("ODBCINI");
    // Comes after everything that can throw: the destructor does not run for a half-built object,
    // so an earlier change of ODBCINI would never be undone.
    qputenv("ODBCINI", path.toLocal8Bit());
    forgetCachedConfiguration();
}

ScratchDataSource::~ScratchDataSource() {
    // An ODBCINI that was unset is removed again, not left empty, since userIniPath tells the two
    // apart.
    if (m_previousOdbcIni)
        qputenv("ODBCINI", *m_previousOdbcIni);
    else
        qunsetenv("ODBCINI");
    forgetCachedConfiguration();
}

QString findDriver(const QString& library, const QString& package, const QString& given) {
    // A driver named by the caller is used or refused; the standard folders are never tried
    // instead.
    if (!given.isEmpty()) {
        const QFileInfo driver(given);
        if (!driver.isFile())
            throw platform::Error(u"The ODBC driver %1 does not exist."_s.arg(given));
        return driver.absoluteFilePath();
    }
    const QStringList folders = {
        u"/usr/lib/%1/odbc"_s.arg(QStringLiteral(ORVELLA_LIBRARY_ARCHITECTURE)),
        u"/usr/lib/odbc"_s,
        u"/usr/lib64/odbc"_s,
    };
    // The first folder that holds the library wins, the architecture's own before the general
    // ones.
    for (const QString& folder : folders) {
        const QFileInfo driver(folder + u'/' + library);
        if (driver.isFile())
            return driver.absoluteFilePath();
    }
    throw platform::Error(
        u"The ODBC driver %1 is missing: install the Debian package %2, or name the driver with --driver."_s.arg(
            library, package));
}

// Goes by the driver's path alone: /usr/lib/odbc/libsqlite3odbc.so counts, libmaodbc.so in the
// same folder does not, nor does a source without a Driver.
bool usesSqliteDriver(const Attributes& attributes) {
    return attribute(attributes, u"Driver"_s).contains(u"sqlite"_s, Qt::CaseInsensitive);
}

} // namespace setup

#include "InventoryFiles.h"

#include "Database.h"
#include "Error.h"
#include "Interruption.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace setup {

using namespace Qt::StringLiterals;

namespace {

// What tells a file made aside by this program from another's of a like name.
const QString kAsideMark = u".orvella-part-"_s;
// A file made aside that has not changed for so long is no other run's work in progress: a run
// writes its file as it goes.
constexpr qint64 kLeftoverAge = qint64(15) * 60;

// Moves the file to a name that must not exist yet; false when it does.
bool moveToNewName(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    // EINVAL is how renameat2 reports a flag the file system does not support, so it alone leads
    // on to the hard link; other errors end here.
    if (errno != EINVAL)
        throw platform::Error(u"Cannot move %1 to %2: %3"_s.arg(from, to, QString::fromLocal8Bit(strerror(errno))));
    // A file system without RENAME_NOREPLACE: a hard link fails the same way on an existing name.
    if (link(source.constData(), target.constData()) != 0) {
        if (errno == EEXIST)
            return false;
        throw platform::Error(u"Cannot move %1 to %2: %3"_s.arg(from, to, QString::fromLocal8Bit(strerror(errno))));
    }
    unlink(source.constData());
    return true;
}

} // namespace

Attributes sqliteFileSource(const QString& driver, const QString& file) {
    return {{u"Driver"_s, driver}, {u"Database"_s, file}, {u"NoCreat"_s, u"1"_s}};
}

void openSqliteFile(platform::Database& database, const QString& driver, const QString& file) {
    ScratchDataSource scratch(sqliteFileSource(driver, file));
    database.open(ScratchDataSource::name, kProgramUser); // NOLINT(readability-suspicious-call-argument): by name
}

FileAside::FileAside(const QString& finalPath)
    : m_finalPath(QFileInfo(finalPath).absoluteFilePath()) {
    const QString folder = QFileInfo(m_finalPath).absolutePath();
    if (!QFileInfo::exists(folder)) {
        if (!QDir().mkpath(folder))
            throw platform::Error(u"Cannot make the folder %1."_s.arg(folder));
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    m_file.setFileTemplate(folder + u"/."_s + QFileInfo(m_finalPath).fileName() + kAsideMark + u"XXXXXX"_s);
    if (!m_file.open())
        throw platform::Error(u"Cannot write into the folder %1: %2."_s.arg(folder, m_file.errorString()));
    m_file.close();
    removeOnForcedEnd(path());
}

FileAside::~FileAside() {
    keepOnForcedEnd(path());
    if (m_file.autoRemove())
        QFile::remove(path() + u"-journal"_s);
}

bool FileAside::moveIn() {
    if (!moveToNewName(path(), m_finalPath))
        return false;
    // The temporary name is gone now, so neither QTemporaryFile nor the destructor may try to
    // remove anything under it.
    m_file.setAutoRemove(false);
    return true;
}

QStringList removeLeftoversAside(const QString& folder) {
    static const QRegularExpression leftover(u"^\\..+"_s + QRegularExpression::escape(kAsideMark) +
                                             u"[A-Za-z0-9]{6}(-journal)?$"_s);
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-kLeftoverAge);
    QStringList removed;
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        struct stat status {};
        const QByteArray name = QFile::encodeName(file.absoluteFilePath());
        // A link or another account's file is never one of ours, whatever its name.
        if (!leftover.match(file.fileName()).hasMatch() || lstat(name.constData(), &status) != 0 ||
            !S_ISREG(status.st_mode) || status.st_uid != getuid() ||
            QDateTime::fromSecsSinceEpoch(status.st_mtime, Qt::UTC) > before)
            continue;
        if (unlink(name.constData()) == 0)
            removed.append(file.fileName());
    }
    return removed;
}

} // namespace setup

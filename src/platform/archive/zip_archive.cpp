#include "platform/archive/zip_archive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>
#include <sys/stat.h>
#include <zip.h>

namespace {

QString zipErrorText(int code)
{
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&e));
    zip_error_fini(&e);
    return text;
}

// The entry at `index` as stored in the archive's directory.
ZipEntry entryAt(zip_t *zip, zip_uint64_t index)
{
    ZipEntry entry;
    entry.name = QString::fromUtf8(zip_get_name(zip, index, 0));
    entry.isFolder = entry.name.endsWith(QLatin1Char('/'));
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(zip, index, 0, &opsys, &attributes) == 0 && opsys == ZIP_OPSYS_UNIX)
        entry.isLink = ((attributes >> 16) & S_IFMT) == S_IFLNK;
    zip_stat_t st;
    if (zip_stat_index(zip, index, 0, &st) == 0) {
        if (st.valid & ZIP_STAT_MTIME)
            entry.modified = QDateTime::fromSecsSinceEpoch(qint64(st.mtime));
        entry.encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
    }
    return entry;
}

// A zip source fed by a StreamReader: readable once, size unknown.
struct StreamSource {
    ZipWriter::StreamReader reader;
    zip_error_t error;
    QString failure;
    ~StreamSource() { zip_error_fini(&error); }
};

zip_int64_t streamCallback(void *state, void *data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto *s = static_cast<StreamSource *>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_READ: {
        const qint64 n = s->reader(static_cast<char *>(data), qint64(length), &s->failure);
        if (n < 0) {
            zip_error_set(&s->error, ZIP_ER_READ, 0);
            return -1;
        }
        return n;
    }
    case ZIP_SOURCE_STAT: {
        auto *st = static_cast<zip_stat_t *>(data);
        zip_stat_init(st);
        st->mtime = time(nullptr);
        st->valid |= ZIP_STAT_MTIME;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&s->error, data, length);
    case ZIP_SOURCE_FREE:
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_READABLE;
    default:
        zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

// Adds an entry deflated at the level zip tools use by default (libzip's
// own default is the slowest, best level: several times the time for a few
// per cent), encrypted with `passphrase` unless it is empty. False when the
// entry was not added (the source is still the caller's).
bool addEntry(zip_t *zip, const QString &name, zip_source_t *source, const QByteArray &passphrase)
{
    const zip_int64_t index = zip_file_add(zip, name.toUtf8().constData(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0)
        return false;
    zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 6); // else libzip's default
    // libzip keeps its own copy of the passphrase until the archive is closed.
    if (!passphrase.isEmpty() &&
        zip_file_set_encryption(zip, zip_uint64_t(index), ZIP_EM_AES_256, passphrase.constData()) != 0) {
        // The caller frees the source: kept once more for the entry dropped.
        zip_source_keep(source);
        zip_delete(zip, zip_uint64_t(index));
        return false;
    }
    return true;
}

// The first path on the way of `name` inside `folder` that is already a
// link there (it would carry the write elsewhere), or an empty text.
QString linkOnTheWay(const QDir &folder, const QString &name)
{
    QString path = folder.absolutePath();
    for (const QString &part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + part;
        if (QFileInfo(path).isSymLink())
            return path;
    }
    return {};
}

} // namespace

QString ZipArchiveName(const QString &name)
{
    if (name.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
        return name;
    return name + QStringLiteral(".zip");
}

QString ZipWriter::PrepareNewZip(const QString &name)
{
    archive_ = ZipArchiveName(name);
    files_.clear();
    streams_.clear();
    passphrase_.clear();
    error_.clear();
    return archive_;
}

void ZipWriter::AddToZip(const QString &file) { files_ << file; }

void ZipWriter::AddStream(const QString &entryName, StreamReader reader) { streams_.append({entryName, reader}); }

bool ZipWriter::commit()
{
    error_.clear();
    if (!passphrase_.isEmpty() && !zip_encryption_method_supported(ZIP_EM_AES_256, 1)) {
        error_ = QStringLiteral("Esta instalação não consegue cifrar arquivos zip (AES-256).");
        return false;
    }
    const QString partial = archive_ + QStringLiteral(".part");
    QFile::remove(partial);
    int code = 0;
    zip_t *zip = zip_open(QFile::encodeName(partial).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip) {
        error_ = zipErrorText(code);
        return false;
    }
    // Adds one entry, or gives the archive up (false) saying why.
    auto add = [&](const QString &what, const QString &entry, zip_source_t *source) {
        if (source && addEntry(zip, entry, source, passphrase_))
            return true;
        error_ = QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(zip_strerror(zip)));
        if (source)
            zip_source_free(source);
        zip_discard(zip);
        QFile::remove(partial);
        return false;
    };
    for (const QString &file : files_)
        if (!add(file, QFileInfo(file).fileName(), zip_source_file(zip, QFile::encodeName(file).constData(), 0, -1)))
            return false;
    // The stream sources live until the archive is closed (they are read
    // then).
    std::vector<std::unique_ptr<StreamSource>> sources;
    for (const auto &[entry, reader] : std::as_const(streams_)) {
        auto state = std::make_unique<StreamSource>();
        state->reader = reader;
        zip_error_init(&state->error);
        if (!add(entry, entry, zip_source_function(zip, streamCallback, state.get())))
            return false;
        sources.push_back(std::move(state));
    }
    if (zip_close(zip) != 0) {
        error_ = QString::fromLocal8Bit(zip_strerror(zip));
        for (const auto &state : sources)
            if (!state->failure.isEmpty())
                error_ = state->failure;
        zip_discard(zip);
        QFile::remove(partial);
        return false;
    }
    // rename() replaces the old archive in one step.
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(archive_).constData()) != 0) {
        error_ = QStringLiteral("Não foi possível substituir \"%1\".").arg(archive_);
        QFile::remove(partial);
        return false;
    }
    return true;
}

bool ListZipEntries(const QString &archive, QList<ZipEntry> *entries, QString *error)
{
    int code = 0;
    zip_t *zip = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &code);
    if (!zip) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(archive, zipErrorText(code));
        return false;
    }
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i)
        if (entries)
            entries->append(entryAt(zip, zip_uint64_t(i)));
    zip_close(zip);
    return true;
}

bool IsEncryptedZip(const QString &archive)
{
    QList<ZipEntry> entries;
    if (!ListZipEntries(archive, &entries))
        return false;
    return std::any_of(entries.cbegin(), entries.cend(), [](const ZipEntry &e) { return e.encrypted; });
}

bool IsSafeZipEntry(const ZipEntry &entry)
{
    const QString &name = entry.name;
    if (entry.isLink || name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return false;
    const QStringList parts = name.split(QLatin1Char('/'));
    // "C:x" names a drive on the systems zip files come from.
    if (parts.first().contains(QLatin1Char(':')))
        return false;
    return !parts.contains(QStringLiteral(".."));
}

bool ExtractZip(const QString &folder, const QString &archive, QStringList *extracted, QString *error)
{
    auto failed = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    int code = 0;
    zip_t *zip = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &code);
    if (!zip)
        return failed(QStringLiteral("%1: %2").arg(archive, zipErrorText(code)));
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    // Every name is checked before the first byte is written, so a hostile
    // entry anywhere in the archive leaves nothing of it behind.
    const QDir target(folder);
    for (zip_int64_t i = 0; i < count; ++i) {
        const ZipEntry entry = entryAt(zip, zip_uint64_t(i));
        if (!IsSafeZipEntry(entry) || !linkOnTheWay(target, entry.name).isEmpty()) {
            zip_close(zip);
            return failed(QStringLiteral("%1: entrada recusada \"%2\"").arg(archive, entry.name));
        }
    }
    bool ok = true;
    for (zip_int64_t i = 0; i < count && ok; ++i) {
        const QString name = QString::fromUtf8(zip_get_name(zip, zip_uint64_t(i), 0));
        const QString path = target.filePath(name);
        if (name.endsWith(QLatin1Char('/'))) {
            ok = QDir().mkpath(path) || failed(QStringLiteral("%1: não foi possível criar a pasta").arg(path));
            continue;
        }
        QDir().mkpath(QFileInfo(path).absolutePath());
        zip_file_t *entry = zip_fopen_index(zip, zip_uint64_t(i), 0);
        if (!entry) {
            ok = failed(QStringLiteral("%1: %2").arg(name, QString::fromLocal8Bit(zip_strerror(zip))));
            break;
        }
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly)) {
            zip_fclose(entry);
            ok = failed(QStringLiteral("%1: %2").arg(path, out.errorString()));
            break;
        }
        char buffer[65536];
        zip_int64_t n;
        while ((n = zip_fread(entry, buffer, sizeof buffer)) > 0)
            out.write(buffer, n);
        zip_fclose(entry);
        if (n < 0 || !out.commit()) {
            ok = failed(QStringLiteral("%1: erro ao extrair").arg(path));
            break;
        }
        if (extracted)
            *extracted << path;
    }
    zip_close(zip);
    return ok;
}

ZipReader::ZipReader(const QString &archive, const QByteArray &passphrase)
{
    int code = 0;
    zip_ = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &code);
    if (!zip_)
        error_ = QStringLiteral("%1: %2").arg(archive, zipErrorText(code));
    else if (!passphrase.isEmpty())
        zip_set_default_password(zip_, passphrase.constData());
}

ZipReader::~ZipReader()
{
    if (zip_)
        zip_discard(zip_);
}

std::unique_ptr<ZipEntryDevice> ZipReader::open(const QString &name, qint64 limit, Result *result, Sink check)
{
    *result = Result::Failed;
    if (!zip_)
        return nullptr;
    const zip_int64_t index = zip_name_locate(zip_, name.toUtf8().constData(), ZIP_FL_NOCASE);
    if (index < 0) {
        *result = Result::Missing;
        return nullptr;
    }
    // The size the archive's directory declares refuses a large entry at
    // once; a smaller declared size is not trusted (the device counts).
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip_, zip_uint64_t(index), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
        st.size > zip_uint64_t(limit)) {
        *result = Result::TooLarge;
        return nullptr;
    }
    // An encrypted entry's passphrase is checked here, before any byte is
    // read (AES keeps a check value of the key in the entry's header).
    zip_file_t *entry = zip_fopen_index(zip_, zip_uint64_t(index), 0);
    if (!entry) {
        const int code = zip_error_code_zip(zip_get_error(zip_));
        passphraseMissing_ = code == ZIP_ER_NOPASSWD;
        passphraseWrong_ = code == ZIP_ER_WRONGPASSWD;
        error_ = QStringLiteral("%1: %2").arg(name, QString::fromLocal8Bit(zip_strerror(zip_)));
        return nullptr;
    }
    std::unique_ptr<ZipEntryDevice> device(new ZipEntryDevice(entry, limit, std::move(check)));
    device->QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    *result = Result::Read;
    return device;
}

ZipReader::Result ZipReader::read(const QString &name, qint64 limit, const Sink &sink)
{
    Result result = Result::Read;
    const std::unique_ptr<ZipEntryDevice> device = open(name, limit, &result, sink);
    if (!device)
        return result;
    char buffer[65536];
    while (device->read(buffer, sizeof buffer) > 0) {
    }
    if (device->state() == Result::Failed)
        error_ = device->errorString();
    return device->state();
}

ZipReader::Result ZipReader::read(const QString &name, qint64 limit, QByteArray *data)
{
    data->clear();
    return read(name, limit, [data](const char *piece, qint64 size) {
        data->append(piece, size);
        return true;
    });
}

ZipEntryDevice::ZipEntryDevice(zip_file *file, qint64 limit, ZipReader::Sink check)
    : file_(file)
    , limit_(limit)
    , check_(std::move(check))
{
}

ZipEntryDevice::~ZipEntryDevice() { zip_fclose(file_); }

qint64 ZipEntryDevice::readData(char *data, qint64 maxSize)
{
    if (state_ != ZipReader::Result::Read || maxSize <= 0)
        return -1;
    // One byte past the limit is asked for, to know that it is passed.
    const qint64 wanted = qMin(maxSize, limit_ - total_ + 1);
    const zip_int64_t n = zip_fread(file_, data, zip_uint64_t(wanted));
    if (n < 0) {
        setErrorString(QString::fromLocal8Bit(zip_file_strerror(file_)));
        state_ = ZipReader::Result::Failed;
        return -1;
    }
    if (n == 0)
        return -1; // the end
    total_ += n;
    if (total_ > limit_) {
        state_ = ZipReader::Result::TooLarge;
        return -1;
    }
    if (check_ && !check_(data, n)) {
        state_ = ZipReader::Result::Stopped;
        return -1;
    }
    return n;
}

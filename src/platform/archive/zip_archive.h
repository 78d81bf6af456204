#pragma once
// Zip archives over libzip: building a new archive that replaces an older
// one only once it is complete, extracting one into a folder, and reading
// single entries bounded in size. An archive may be encrypted with a
// passphrase (WinZip AES-256, which 7-Zip and other tools open with it).
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <QIODevice>

#include <functional>
#include <memory>

struct zip;      // libzip's archive
struct zip_file; // and one of its entries opened

// `name` with ".zip" appended unless it already ends in it (any case).
QString ZipArchiveName(const QString &name);

class ZipWriter {
public:
    // Names the archive to build (".zip" appended when missing). Nothing on
    // disk changes before commit().
    QString PrepareNewZip(const QString &name);
    // Adds a file, stored under its file name.
    void AddToZip(const QString &file);
    // Reads up to `size` bytes into `data`: how many, 0 at the end, or -1
    // when the source failed (with the reason in `error`).
    using StreamReader = std::function<qint64(char *data, qint64 size, QString *error)>;
    // Adds an entry whose content is read from `reader` while the archive
    // is written (nothing is staged on disk); a failing reader fails commit().
    void AddStream(const QString &entryName, StreamReader reader);
    // Every entry is written encrypted (AES-256) with `passphrase`; empty
    // writes them plain. Kept until the next PrepareNewZip.
    void setPassphrase(const QByteArray &passphrase) { passphrase_ = passphrase; }
    // Writes the archive under a temporary name and moves it over the
    // archive's name only when it is complete; an older archive stays as it
    // was when anything fails.
    bool commit();

    QString archiveName() const { return archive_; }
    QString errorString() const { return error_; }

private:
    QString archive_;
    QStringList files_;
    QList<QPair<QString, StreamReader>> streams_;
    QByteArray passphrase_;
    QString error_;
};

// One entry of an archive as stored in its directory.
struct ZipEntry {
    QString name;
    bool isFolder = false; // the name ends with '/'
    bool isLink = false;   // stored as a symbolic link (Unix attributes)
    QDateTime modified;    // when the entry was written, when the archive says
    bool encrypted = false; // its content needs a passphrase
};

// The entries of `archive`, in stored order; false (with the reason in
// `error`) when the archive cannot be read.
bool ListZipEntries(const QString &archive, QList<ZipEntry> *entries, QString *error = nullptr);

// True when some entry of `archive` is encrypted (false when it cannot be
// read either).
bool IsEncryptedZip(const QString &archive);

// True when the entry stays inside the folder it is extracted into: a
// relative name (no leading '/', no drive letter, no backslash) without
// ".." parts, and not a link.
bool IsSafeZipEntry(const ZipEntry &entry);

// Extracts every entry of `archive` into `folder`; the paths written are put
// into `extracted`. Every entry is checked before anything is written: when
// one would land outside the folder (absolute names, "..", links in the
// archive, or a link already in the folder on its way) the whole archive is
// refused and nothing is extracted.
bool ExtractZip(const QString &folder, const QString &archive, QStringList *extracted = nullptr,
                QString *error = nullptr);

// Reads single entries of an archive without extracting it, each bounded in
// size: an entry that declares, or turns out while it is inflated, to be
// larger than the limit is refused before the bytes past the limit are
// read, so a small archive cannot make a reader take gigabytes.
class ZipEntryDevice;
class ZipReader {
public:
    // `passphrase` opens encrypted entries (the same for every entry).
    explicit ZipReader(const QString &archive, const QByteArray &passphrase = {});
    ~ZipReader();
    ZipReader(const ZipReader &) = delete;
    ZipReader &operator=(const ZipReader &) = delete;

    // False when the archive could not be opened (errorString() says why).
    bool isOpen() const { return zip_ != nullptr; }
    QString errorString() const { return error_; }
    // After a Failed open or read: the entry is encrypted and no passphrase
    // was given, or the one given is not its passphrase.
    bool passphraseMissing() const { return passphraseMissing_; }
    bool passphraseWrong() const { return passphraseWrong_; }

    enum class Result {
        Read,     // the whole entry was read (or, for a device, nothing went wrong yet)
        Missing,  // no entry of that name
        TooLarge, // larger than the limit (declared or found while reading)
        Stopped,  // the sink refused a piece
        Failed,   // the archive could not be read (errorString() says why)
    };
    // Takes the next piece of an entry; false stops the reading.
    using Sink = std::function<bool(const char *data, qint64 size)>;

    // The entry `name` (its case aside) as a sequential device for readers
    // that pull, which must not outlive this reader. Reading fails past
    // `limit` bytes or when `check` refuses a piece; the device's state()
    // says which. Null, with `*result` saying why, when it cannot be opened.
    std::unique_ptr<ZipEntryDevice> open(const QString &name, qint64 limit, Result *result, Sink check = {});
    // Streams the entry `name` through `sink`, at most `limit` bytes.
    Result read(const QString &name, qint64 limit, const Sink &sink);
    // The entry `name` whole into `data`, at most `limit` bytes.
    Result read(const QString &name, qint64 limit, QByteArray *data);

private:
    struct zip *zip_ = nullptr;
    QString error_;
    bool passphraseMissing_ = false;
    bool passphraseWrong_ = false;
};

class ZipEntryDevice : public QIODevice {
public:
    ~ZipEntryDevice() override;
    bool isSequential() const override { return true; }
    // Read until something goes wrong, then why reading stopped.
    ZipReader::Result state() const { return state_; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    friend class ZipReader;
    ZipEntryDevice(struct zip_file *file, qint64 limit, ZipReader::Sink check);

    struct zip_file *file_;
    qint64 limit_;
    qint64 total_ = 0;
    ZipReader::Sink check_;
    ZipReader::Result state_ = ZipReader::Result::Read;
};

/*
 * Serves a database file through a read-only SQLite VFS that lays the journal's saved pages over
 * the file's bytes. The constructor first runs readJournal(), which fills m_pages, m_pageSize and
 * m_size, and then registers the VFS, so an open cannot meet a half-filled view. open() finds the
 * view through pAppData and stores it in the File, from where read() and fileSize() take it to
 * combine the real file with the journal. Without a usable journal m_size stays -1 and m_pages
 * stays empty, and both functions pass on the real file's answers.
 */
#include "HotJournalView.h"

#include <QAtomicInteger>
#include <QFile>
#include <QtEndian>

#include <cstring>

// The rollback journal's layout (SQLite's file format): a header padded to the sector size it
// names, then records of page number, original page and checksum; a further header at the next
// sector boundary may follow. Read as SQLite's rollback reads a hot journal: it stops at the first
// record that is cut off, numbers page 0 or the lock page, or fails its checksum.

namespace {

const uchar journalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
const qint64 headerSize = 28;
const qint64 pendingByte = 0x40000000; // the page holding it is never written

// Gives each view a VFS name of its own, because SQLite looks a VFS up by name and several views
// may be registered at once.
QAtomicInteger<quint64> g_viewCounter;

quint32 bigEndian(const QByteArray &bytes, qint64 at)
{
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

// A power of two has a single bit set, so 4096 & 4095 is 0. Zero would pass that test too, so low
// must be above 0 to keep it out.
bool powerOfTwoIn(quint32 value, quint32 low, quint32 high)
{
    return value >= low && value <= high && (value & (value - 1)) == 0;
}

// Adds one byte in 200 to the nonce, from the end of the page downwards: for a page of 1024 bytes
// those at 824, 624, 424, 224 and 24. The sum wraps at 32 bits, and the byte at offset 0 is not
// reached.
quint32 pageChecksum(quint32 nonce, const char *page, qint64 pageSize)
{
    quint32 sum = nonce;
    for (qint64 i = pageSize - 200; i > 0; i -= 200)
        sum += static_cast<uchar>(page[i]);
    return sum;
}

// The page size a database file's header names (bytes 16-17; 1 stands for 65536), 0 when unreadable.
quint32 filePageSize(const QString &databasePath)
{
    QFile file(databasePath);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(16))
        return 0;
    const QByteArray field = file.read(2);
    if (field.size() < 2)
        return 0;
    const quint32 value = qFromBigEndian<quint16>(field.constData());
    return value == 1 ? 65536 : value;
}

HotJournalView *viewOf(sqlite3_vfs *vfs)
{
    return static_cast<HotJournalView *>(vfs->pAppData);
}

sqlite3_vfs *defaultVfs()
{
    return sqlite3_vfs_find(nullptr);
}

}

// base must stay the first member: SQLite handles the object as a plain sqlite3_file, and the
// callbacks cast that pointer back to File.
struct HotJournalView::File
{
    sqlite3_file base;
    HotJournalView *view;
    sqlite3_file *real; // the default VFS's file, in the same allocation after this
};

HotJournalView::HotJournalView(const QString &databasePath)
    : m_name("alarm-hot-journal-view-" + QByteArray::number(++g_viewCounter))
    , m_real(defaultVfs())
{
    readJournal(databasePath);

    m_methods.iVersion = 1; // no shared memory, no memory mapping: reads go through read()
    m_methods.xClose = &HotJournalView::close;
    m_methods.xRead = &HotJournalView::read;
    // Changes are refused, while the sync and lock calls below report success without doing
    // anything, since nothing is written through this VFS.
    m_methods.xWrite = [](sqlite3_file *, const void *, int, sqlite3_int64) { return SQLITE_READONLY; };
    m_methods.xTruncate = [](sqlite3_file *, sqlite3_int64) { return SQLITE_READONLY; };
    m_methods.xSync = [](sqlite3_file *, int) { return SQLITE_OK; };
    m_methods.xFileSize = &HotJournalView::fileSize;
    m_methods.xLock = [](sqlite3_file *, int) { return SQLITE_OK; };
    m_methods.xUnlock = [](sqlite3_file *, int) { return SQLITE_OK; };
    m_methods.xCheckReservedLock = [](sqlite3_file *, int *out) {
        *out = 0;
        return SQLITE_OK;
    };
    m_methods.xFileControl = [](sqlite3_file *, int, void *) { return SQLITE_NOTFOUND; };
    m_methods.xSectorSize = [](sqlite3_file *file) {
        sqlite3_file *real = reinterpret_cast<File *>(file)->real;
        return real->pMethods->xSectorSize(real);
    };
    m_methods.xDeviceCharacteristics = [](sqlite3_file *file) {
        sqlite3_file *real = reinterpret_cast<File *>(file)->real;
        return real->pMethods->xDeviceCharacteristics(real);
    };

    // Everything but the database file itself goes to the default VFS unchanged.
    m_vfs.iVersion = 1;
    // SQLite allocates this many bytes for each file it opens: a File and, right behind it, the
    // default VFS's own file. For files other than the database, the default VFS uses the block
    // from its start, where the size is ample.
    m_vfs.szOsFile = static_cast<int>(sizeof(File)) + m_real->szOsFile;
    m_vfs.mxPathname = m_real->mxPathname;
    m_vfs.zName = m_name.constData();
    m_vfs.pAppData = this;
    m_vfs.xOpen = &HotJournalView::open;
    m_vfs.xDelete = [](sqlite3_vfs *vfs, const char *name, int syncDir) {
        return viewOf(vfs)->m_real->xDelete(viewOf(vfs)->m_real, name, syncDir);
    };
    m_vfs.xAccess = [](sqlite3_vfs *vfs, const char *name, int flags, int *out) {
        return viewOf(vfs)->m_real->xAccess(viewOf(vfs)->m_real, name, flags, out);
    };
    m_vfs.xFullPathname = [](sqlite3_vfs *vfs, const char *name, int size, char *out) {
        return viewOf(vfs)->m_real->xFullPathname(viewOf(vfs)->m_real, name, size, out);
    };
    m_vfs.xDlOpen = [](sqlite3_vfs *vfs, const char *name) {
        return viewOf(vfs)->m_real->xDlOpen(viewOf(vfs)->m_real, name);
    };
    m_vfs.xDlError = [](sqlite3_vfs *vfs, int size, char *out) {
        viewOf(vfs)->m_real->xDlError(viewOf(vfs)->m_real, size, out);
    };
    m_vfs.xDlSym = [](sqlite3_vfs *vfs, void *handle, const char *symbol) {
        return viewOf(vfs)->m_real->xDlSym(viewOf(vfs)->m_real, handle, symbol);
    };
    m_vfs.xDlClose = [](sqlite3_vfs *vfs, void *handle) { viewOf(vfs)->m_real->xDlClose(viewOf(vfs)->m_real, handle); };
    m_vfs.xRandomness = [](sqlite3_vfs *vfs, int size, char *out) {
        return viewOf(vfs)->m_real->xRandomness(viewOf(vfs)->m_real, size, out);
    };
    m_vfs.xSleep = [](sqlite3_vfs *vfs, int micro) { return viewOf(vfs)->m_real->xSleep(viewOf(vfs)->m_real, micro); };
    m_vfs.xCurrentTime = [](sqlite3_vfs *vfs, double *out) {
        return viewOf(vfs)->m_real->xCurrentTime(viewOf(vfs)->m_real, out);
    };
    m_vfs.xGetLastError = [](sqlite3_vfs *vfs, int size, char *out) {
        return viewOf(vfs)->m_real->xGetLastError(viewOf(vfs)->m_real, size, out);
    };
    // The 0 keeps the default VFS as it is, so a connection uses the view only when it names it.
    // SQLite keeps the pointer to m_vfs, hence the unregistering in the destructor.
    sqlite3_vfs_register(&m_vfs, 0);
}

HotJournalView::~HotJournalView()
{
    sqlite3_vfs_unregister(&m_vfs);
}

void HotJournalView::readJournal(const QString &databasePath)
{
    QFile journal(databasePath + QStringLiteral("-journal"));
    if (!journal.open(QIODevice::ReadOnly))
        return; // rolled back meanwhile: the file is its own committed state
    const qint64 size = journal.size();
    // A failed seek gives an empty array, so the size checks after each call cover seek errors and
    // short reads alike.
    const auto readAt = [&](qint64 offset, qint64 length) {
        return journal.seek(offset) ? journal.read(length) : QByteArray();
    };

    qint64 sectorSize = 0;
    qint64 headerOffset = 0;
    for (;;) {
        const QByteArray header = readAt(headerOffset, headerSize);
        // This is also the regular way out of the loop: where no further header follows, the pages
        // gathered so far stand.
        if (header.size() < headerSize || std::memcmp(header.constData(), journalMagic, sizeof journalMagic) != 0)
            return;
        qint64 records = bigEndian(header, 8);
        const quint32 nonce = bigEndian(header, 12);
        // The page size, the sector size and the original file size come from the first header;
        // later ones supply only a record count and a nonce. Ten pages of 4096 bytes give an
        // m_size of 40960.
        if (headerOffset == 0) {
            const quint32 sector = bigEndian(header, 20);
            quint32 page = bigEndian(header, 24);
            if (page == 0)
                page = filePageSize(databasePath); // written so by old versions: the file's own
            // A header cut off before it reached the disk: the rollback stops here and restores
            // nothing, so the file is read as it is.
            if (!powerOfTwoIn(page, 512, 65536) || !powerOfTwoIn(sector, 32, 65536))
                return;
            if (headerOffset + sector > size)
                return;
            m_pageSize = page;
            sectorSize = sector;
            m_size = qint64(bigEndian(header, 16)) * m_pageSize;
        }
        qint64 offset = headerOffset + sectorSize;
        if (offset > size)
            return;
        const qint64 recordSize = m_pageSize + 8;
        // A journal written without syncing counts its records by its length.
        if (records == 0xffffffff)
            records = (size - offset) / recordSize;
        for (qint64 i = 0; i < records; ++i, offset += recordSize) {
            const QByteArray record = readAt(offset, recordSize);
            if (record.size() < recordSize)
                return;
            const quint32 number = bigEndian(record, 0);
            // The second test finds the lock page: with 4096-byte pages it is 1073741824 / 4096 +
            // 1 = 262145.
            if (number == 0 || number == pendingByte / m_pageSize + 1)
                return;
            if (pageChecksum(nonce, record.constData() + 4, m_pageSize) != bigEndian(record, 4 + m_pageSize))
                return;
            // A later record of the same page replaces the earlier one, as it would when written
            // back in journal order.
            m_pages.insert(number, record.mid(4, m_pageSize));
        }
        // Rounds up to the next sector boundary. With 512-byte sectors and three records of 1032
        // bytes, offset is 512 + 3096 = 3608, and the next header is sought at 4096.
        headerOffset = (offset + sectorSize - 1) / sectorSize * sectorSize;
    }
}

int HotJournalView::open(sqlite3_vfs *vfs, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    HotJournalView *view = viewOf(vfs);
    if (!(flags & SQLITE_OPEN_MAIN_DB))
        return view->m_real->xOpen(view->m_real, name, file, flags, outFlags);
    auto *own = reinterpret_cast<File *>(file);
    // SQLite calls xClose on a file whose pMethods is set, even after a failed open. It therefore
    // stays null until the real file is open, as close() needs it.
    own->base.pMethods = nullptr;
    own->view = view;
    own->real = reinterpret_cast<sqlite3_file *>(reinterpret_cast<char *>(file) + sizeof(File));
    const int readOnly = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    const int code = view->m_real->xOpen(view->m_real, name, own->real, readOnly, outFlags);
    if (code == SQLITE_OK)
        own->base.pMethods = &view->m_methods;
    return code;
}

int HotJournalView::close(sqlite3_file *file)
{
    sqlite3_file *real = reinterpret_cast<File *>(file)->real;
    return real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
}

int HotJournalView::read(sqlite3_file *file, void *buffer, int amount, sqlite3_int64 offset)
{
    const auto *own = reinterpret_cast<File *>(file);
    const HotJournalView *view = own->view;
    const int code = own->real->pMethods->xRead(own->real, buffer, amount, offset);
    // A short read is no failure here: the VFS has zeroed the missing tail, and a saved page may
    // lie beyond the file's present end.
    if (code != SQLITE_OK && code != SQLITE_IOERR_SHORT_READ)
        return code;
    char *out = static_cast<char *>(buffer);
    const qint64 end = offset + amount;
    if (!view->m_pages.isEmpty()) {
        const qint64 pageSize = view->m_pageSize;
        // Pages are numbered from 1, index from 0. The copy is clipped to the requested range:
        // with 4096-byte pages, 16 bytes at offset 24 touch index 0, page 1, with from 24 and to
        // 40, so bytes 24 to 39 of the page go to the start of the buffer.
        for (qint64 index = offset / pageSize; index * pageSize < end; ++index) {
            const auto page = view->m_pages.constFind(quint32(index + 1));
            if (page == view->m_pages.constEnd())
                continue;
            const qint64 from = qMax<qint64>(offset, index * pageSize);
            const qint64 to = qMin(end, (index + 1) * pageSize);
            std::memcpy(out + (from - offset), page->constData() + (from - index * pageSize), size_t(to - from));
        }
    }
    // Hides what the interrupted transaction appended. With m_size 8192, a read of 4096 bytes at
    // 8192 comes back zeroed as a short read, just as at the end of a real file.
    if (view->m_size >= 0 && end > view->m_size) {
        const qint64 cut = qMax<qint64>(offset, view->m_size);
        std::memset(out + (cut - offset), 0, size_t(end - cut));
        return SQLITE_IOERR_SHORT_READ;
    }
    return code;
}

int HotJournalView::fileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    const auto *own = reinterpret_cast<File *>(file);
    // Zero is a valid size, that of a database still empty before the transaction, which is why -1
    // marks the unknown one.
    if (own->view->m_size >= 0) {
        *size = own->view->m_size;
        return SQLITE_OK;
    }
    return own->real->pMethods->xFileSize(own->real, size);
}

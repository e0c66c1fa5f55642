/*
 * Walks the pages of an LMDB tree in a mapped file and throws StoreError (corruptRecord) at the
 * first page whose structure does not hold together. coreTreesOf() finds the two trees that a
 * snapshot's meta page names; checkTreePages() hands a tree to TreeWalk, which descends depth
 * first from the root. A page passes pageAt() before its contents are read, and its node offsets
 * are checked before any node is followed. One visit counter spans the whole walk, including
 * overflow pages and nested trees of duplicates.
 */
#include "objectdb/PageCheck.h"

#include "objectdb/StoreError.h"

#include <lmdb.h>

#include <cstring>

namespace dv::detail {

namespace {

// LMDB's page and node layout (mdb.c, format version 1), which its files keep.
constexpr std::size_t kPageHeader = 16;   // pgno, pad, flags, lower, upper
constexpr std::size_t kNodeHeader = 8;    // lo, hi, flags, key size
constexpr quint16 kBranch = 0x01;
constexpr quint16 kLeaf = 0x02;
constexpr quint16 kOverflow = 0x04;
constexpr quint16 kFixedKeys = 0x20;      // P_LEAF2
constexpr quint16 kSubPage = 0x40;
// Marks LMDB may leave on pages it wrote; they say nothing about the layout.
constexpr quint16 kTransient = 0x10 | 0x4000 | 0x8000;   // P_DIRTY, P_LOOSE, P_KEEP
constexpr quint16 kBigData = 0x01;
constexpr quint16 kSubData = 0x02;
constexpr quint16 kDupData = 0x04;
constexpr quint32 kMetaMagic = 0xBEEFC0DE;
// Deeper than any tree LMDB builds (its cursors hold 32 levels).
constexpr int kDeepest = 32;

// Copies the bytes out because a field in the map need not be aligned for T, such as a page number
// that follows a key. It checks no bounds; the caller must have done so.
template <class T>
T readAt(const char *at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

class TreeWalk {
public:
    TreeWalk(const PageFile &file, const QString &what) : m_file(file), m_what(what) {}

    void tree(const StoredTree &tree, TreeRole role, bool duplicates)
    {
        // All bits set is LMDB's mark for a tree without pages, so there is nothing to visit and
        // the depth has to be 0.
        if (tree.root == ~quint64(0)) {
            if (tree.depth != 0)
                damaged(tree.root, "an empty tree claims a depth");
            return;
        }
        if (tree.depth == 0 || tree.depth > kDeepest)
            damaged(tree.root, "the tree's depth is out of range");
        Tree shape{tree, role, duplicates};
        page(shape, tree.root, 1);
    }

private:
    struct Tree {
        StoredTree stored;
        TreeRole role;
        bool duplicates;   // the keys of a tree of duplicates, without values
    };

    [[noreturn]] void damaged(quint64 pgno, const char *why) const
    {
        throw StoreError(StoreError::Kind::corruptRecord,
                         QStringLiteral("page %1 of %2 is damaged: %3").arg(pgno).arg(m_what, QString::fromLatin1(why)));
    }

    const char *pageAt(quint64 pgno) const
    {
        // Pages 0 and 1 are the meta pages, never in a tree.
        if (pgno < 2 || pgno >= m_file.pages)
            damaged(pgno, "it lies outside the file");
        // A page reached twice is damage too; every page is counted, so a loop cannot last.
        if (++m_visits > m_file.pages)
            damaged(pgno, "the tree refers to its pages in a loop");
        // The range check above keeps this address inside the file: with 4096-byte pages, page 3
        // starts at byte 12288.
        const char *at = m_file.map + pgno * m_file.pageSize;
        // A page begins with its own number, so a mismatch shows a wrong reference or an
        // overwritten page.
        if (readAt<quint64>(at) != pgno)
            damaged(pgno, "its header names another page");
        return at;
    }

    void page(const Tree &tree, quint64 pgno, int level)
    {
        const char *at = pageAt(pgno);
        const quint16 flags = readAt<quint16>(at + 10) & ~kTransient;
        // The level alone decides what the page must be. With depth 3, levels 1 and 2 must be
        // branches and level 3 a leaf, so the recursion never goes deeper than the depth checked
        // before the walk.
        const bool leaf = level >= tree.stored.depth;
        if (!leaf) {
            if (flags != kBranch)
                damaged(pgno, "a branch page has other flags");
        } else {
            const bool fixed = tree.duplicates && (tree.stored.flags & MDB_DUPFIXED);
            if (flags != (fixed ? (kLeaf | kFixedKeys) : kLeaf))
                damaged(pgno, "a leaf page has other flags");
            // These leaves hold bare keys and no nodes, so the offset and packing checks below do
            // not apply to them.
            if (fixed) {
                fixedKeys(at, m_file.pageSize, tree.stored.pad, pgno);
                return;
            }
        }
        const quint16 count = nodeCount(at, m_file.pageSize, pgno);
        // LMDB keeps a page's nodes packed from its free space to its end: a node offset
        // moved, even onto bytes that read as a node, breaks the sum.
        std::size_t packed = 0;
        for (quint16 i = 0; i < count; ++i) {
            const char *node = nodeAt(at, m_file.pageSize, i, pgno);
            const quint16 keySize = readAt<quint16>(node + 6);
            std::size_t bytes = kNodeHeader + keySize;
            if (!leaf) {
                // A branch node has no value, so the fields that hold size and flags in a leaf
                // carry a 48-bit page number here, lowest 16 bits first: 5, 1, 0 means page 65541.
                const quint64 child = quint64(readAt<quint16>(node)) | quint64(readAt<quint16>(node + 2)) << 16
                    | quint64(readAt<quint16>(node + 4)) << 32;
                page(tree, child, level + 1);
            } else {
                leafNode(tree, at, m_file.pageSize, node, pgno);
                const bool big = readAt<quint16>(node + 4) & kBigData;
                // For a value on overflow pages the size field gives the value's full length, but
                // the node itself holds just an 8-byte page number.
                bytes += big ? 8 : (quint32(readAt<quint16>(node)) | quint32(readAt<quint16>(node + 2)) << 16);
            }
            // Nodes start at even offsets, so sizes are rounded up: a 5-byte key with a 10-byte
            // value takes 8 + 5 + 10 = 23 bytes and counts as 24.
            packed += (bytes + 1) & ~std::size_t(1);
        }
        // The field at offset 14 is where the nodes begin. On a 4096-byte page where it reads
        // 4000, they must add up to exactly 96 bytes.
        if (packed != m_file.pageSize - readAt<quint16>(at + 14))
            damaged(pgno, "its nodes do not fill the space they claim");
    }

    // The number of nodes; their offsets lie within the page, past its free space.
    quint16 nodeCount(const char *at, std::size_t size, quint64 pgno) const
    {
        const quint16 lower = readAt<quint16>(at + 12);
        const quint16 upper = readAt<quint16>(at + 14);
        // lower ends the table of 2-byte offsets, so 22 means (22 - 16) / 2 = 3 nodes. At least
        // one is required, and lower <= upper <= size keeps the table inside the page before the
        // loop reads it.
        if (lower < kPageHeader + 2 || (lower - kPageHeader) % 2 != 0 || lower > upper || upper > size)
            damaged(pgno, "its free space is out of range");
        const auto count = quint16((lower - kPageHeader) / 2);
        for (quint16 i = 0; i < count; ++i) {
            const quint16 offset = readAt<quint16>(at + kPageHeader + 2 * std::size_t(i));
            // The node's header must fit before the key size can be read from it below.
            if (offset < upper || offset % 2 != 0 || offset + kNodeHeader > size)
                damaged(pgno, "a node offset points outside the page's nodes");
            const quint16 keySize = readAt<quint16>(at + offset + 6);
            if (offset + kNodeHeader + keySize > size)
                damaged(pgno, "a key runs past the page");
        }
        return count;
    }

    // Checks nothing itself: nodeCount() must have accepted this page, and i must lie below the
    // count it returned.
    const char *nodeAt(const char *at, std::size_t, quint16 i, quint64) const
    {
        return at + readAt<quint16>(at + kPageHeader + 2 * std::size_t(i));
    }

    void fixedKeys(const char *at, std::size_t size, quint32 keySize, quint64 pgno) const
    {
        const quint16 lower = readAt<quint16>(at + 12);
        if (readAt<quint16>(at + 8) != keySize || keySize == 0)
            damaged(pgno, "its fixed key size is not the tree's");
        if (lower < kPageHeader || (lower - kPageHeader) % 2 != 0)
            damaged(pgno, "its free space is out of range");
        // There is no offset table here; the keys lie back to back after the header, yet lower
        // still grows by 2 per key. With lower 24 and 8-byte keys, 4 keys end at byte 48.
        const std::size_t count = (lower - kPageHeader) / 2;
        if (kPageHeader + count * keySize > size)
            damaged(pgno, "its keys run past the page");
    }

    void leafNode(const Tree &tree, const char *at, std::size_t size, const char *node, quint64 pgno)
    {
        const quint32 dataSize = quint32(readAt<quint16>(node)) | quint32(readAt<quint16>(node + 2)) << 16;
        const quint16 flags = readAt<quint16>(node + 4);
        const quint16 keySize = readAt<quint16>(node + 6);
        // Kept as an offset from the page start, so the bounds checks below compare plain numbers
        // with the page size.
        const std::size_t dataAt = std::size_t(node - at) + kNodeHeader + keySize;
        if (tree.duplicates) {
            if (flags != 0 || dataSize != 0)
                damaged(pgno, "a duplicate holds a value");
            return;
        }
        const bool sorted = tree.stored.flags & MDB_DUPSORT;
        // The node holds the number of the value's first page, so those 8 bytes have to fit before
        // they are read.
        if (flags == kBigData) {
            if (dataAt + 8 > size)
                damaged(pgno, "a value's page number runs past the page");
            overflow(readAt<quint64>(node + kNodeHeader + keySize));
            return;
        }
        if (flags == 0) {
            if (dataAt + dataSize > size)
                damaged(pgno, "a value runs past the page");
            return;
        }
        if (tree.role == TreeRole::tableOfDatabases && flags == kSubData) {
            // A named database: walked when it is first used.
            if (dataSize != StoredTree::kBytes || dataAt + dataSize > size)
                damaged(pgno, "a database record has the wrong size");
            return;
        }
        if (sorted && flags == (kDupData | kSubData)) {
            if (dataSize != StoredTree::kBytes || dataAt + dataSize > size)
                damaged(pgno, "a record of duplicates has the wrong size");
            const StoredTree duplicates = StoredTree::read(node + kNodeHeader + keySize);
            Tree inner{duplicates, TreeRole::records, true};
            // The nested tree takes the flags of the database around it, because page() looks
            // there for MDB_DUPFIXED to choose the leaf layout. The fixed key size still comes
            // from the nested record's own pad.
            inner.stored.flags = tree.stored.flags;
            if (duplicates.root == ~quint64(0) || duplicates.depth == 0 || duplicates.depth > kDeepest)
                damaged(pgno, "a tree of duplicates is out of range");
            // Levels restart at 1 because the nested tree has its own depth, while the visit count
            // carries on. Its leaves cannot nest again, since leafNode() accepts no flags in a
            // tree of duplicates.
            page(inner, duplicates.root, 1);
            return;
        }
        if (sorted && flags == kDupData) {
            if (dataAt + dataSize > size)
                damaged(pgno, "duplicates run past the page");
            subPage(tree, node + kNodeHeader + keySize, dataSize, pgno);
            return;
        }
        // Duplicate flags in a database without MDB_DUPSORT end up here too, as does a named
        // database outside the table of databases.
        damaged(pgno, "a node has flags its database does not use");
    }

    // Duplicates kept inside their node, laid out as a small page.
    void subPage(const Tree &tree, const char *at, std::size_t size, quint64 pgno) const
    {
        if (size < kPageHeader)
            damaged(pgno, "a page of duplicates is too small");
        const quint16 flags = readAt<quint16>(at + 10) & ~kTransient;
        if (tree.stored.flags & MDB_DUPFIXED) {
            if (flags != (kLeaf | kSubPage | kFixedKeys))
                damaged(pgno, "a page of duplicates has other flags");
            const quint16 lower = readAt<quint16>(at + 12);
            const quint16 keySize = readAt<quint16>(at + 8);
            // The bound is the size of the node's value, not of the file's page: with lower 20 and
            // 8-byte keys, two keys need 16 + 16 = 32 bytes.
            if (keySize == 0 || lower < kPageHeader || (lower - kPageHeader) % 2 != 0
                || kPageHeader + std::size_t((lower - kPageHeader) / 2) * keySize > size)
                damaged(pgno, "a page of duplicates runs past its node");
            return;
        }
        if (flags != (kLeaf | kSubPage))
            damaged(pgno, "a page of duplicates has other flags");
        // The same offset checks apply as on a full page, with the value's size in place of the
        // page size.
        const quint16 count = nodeCount(at, size, pgno);
        for (quint16 i = 0; i < count; ++i) {
            const char *node = nodeAt(at, size, i, pgno);
            if (readAt<quint16>(node + 4) != 0 || readAt<quint16>(node) != 0 || readAt<quint16>(node + 2) != 0)
                damaged(pgno, "a duplicate holds a value");
        }
    }

    // A value on pages of its own: only their header is read here, which a write that
    // replaces the value trusts to free them. Whether the value's bytes lie in the file is
    // checked when they are read, as for any value.
    void overflow(quint64 pgno) const
    {
        const char *at = pageAt(pgno);
        if ((readAt<quint16>(at + 10) & ~kTransient) != kOverflow)
            damaged(pgno, "a value's first page is not an overflow page");
        // An overflow page keeps a 32-bit page count where other pages keep lower and upper. A
        // value starting at page 10 with 3 pages uses 10 to 12, so the file needs at least 13.
        const quint32 pages = readAt<quint32>(at + 12);
        if (pages == 0 || pgno + pages > m_file.pages)
            damaged(pgno, "a value's pages run past the file");
        // pageAt() has already counted the first page.
        m_visits += pages - 1;
    }

    // Both references point to the caller's objects, which must outlive the walk; checkTreePages()
    // uses it within a single statement.
    const PageFile &m_file;
    const QString &m_what;
    mutable quint64 m_visits = 0;
};

} // namespace

// The offsets are those of LMDB's database record; the page and entry counts in bytes 8 to 39 are
// skipped. The caller must supply a complete record, as no size is checked here.
StoredTree StoredTree::read(const void *bytes)
{
    const auto *at = static_cast<const char *>(bytes);
    StoredTree tree;
    tree.pad = readAt<quint32>(at);
    tree.flags = readAt<quint16>(at + 4);
    tree.depth = readAt<quint16>(at + 6);
    tree.root = readAt<quint64>(at + 40);
    return tree;
}

void checkTreePages(const PageFile &file, const StoredTree &tree, TreeRole role, const QString &what)
{
    // Without a map, or with pages under 512 bytes, nothing is checked and the call returns
    // without an error.
    if (!file.map || file.pageSize < 512)
        return;
    TreeWalk(file, what).tree(tree, role, false);
}

std::optional<CoreTrees> coreTreesOf(const PageFile &file, quint64 snapshot)
{
    if (!file.map || file.pages < 2)
        return std::nullopt;
    for (quint64 pgno = 0; pgno < 2; ++pgno) {
        const char *meta = file.map + pgno * file.pageSize + kPageHeader;
        // LMDB alternates between two meta pages, so the one wanted is picked by its transaction
        // number, at offset 128. The records at 24 and 72 are the tree of free pages and the main
        // tree.
        if (readAt<quint32>(meta) != kMetaMagic || readAt<quint64>(meta + 128) != snapshot)
            continue;
        return CoreTrees{StoredTree::read(meta + 24), StoredTree::read(meta + 72)};
    }
    // Neither meta page carries this snapshot, for instance because later commits have replaced
    // it.
    return std::nullopt;
}

} // namespace dv::detail

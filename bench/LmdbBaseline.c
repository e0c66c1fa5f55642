#include "LmdbBaseline.h"

#include <lmdb.h>

#include <stdlib.h>
#include <string.h>

struct LmdbBaseline {
    MDB_env *env;
    MDB_dbi records;
    MDB_dbi order;
    MDB_txn *write;
    MDB_txn *read;   // reset between reads, renewed for the next, as the store keeps its readers
};

static void bigEndian(uint64_t value, unsigned char *out)
{
    for (int i = 7; i >= 0; --i) {
        out[i] = (unsigned char)value;
        value >>= 8;
    }
}

static uint64_t fromBigEndian(const void *data)
{
    uint64_t value;
    memcpy(&value, data, 8);
    return __builtin_bswap64(value);
}

// LMDB's own order of keys, with 8 bytes compared as one number, as the store compares its
// ids: LMDB's default calls memcmp for every key it passes.
static int compareKeys(const MDB_val *a, const MDB_val *b)
{
    if (a->mv_size == 8 && b->mv_size == 8) {
        const uint64_t x = fromBigEndian(a->mv_data);
        const uint64_t y = fromBigEndian(b->mv_data);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    const size_t common = a->mv_size < b->mv_size ? a->mv_size : b->mv_size;
    const int diff = common == 0 ? 0 : memcmp(a->mv_data, b->mv_data, common);
    if (diff != 0)
        return diff;
    return a->mv_size < b->mv_size ? -1 : a->mv_size > b->mv_size ? 1 : 0;
}

static void orderKey(int64_t value, unsigned char out[9])
{
    out[0] = 1;
    bigEndian((uint64_t)value ^ (UINT64_C(1) << 63), out + 1);
}

LmdbBaseline *lmdbBaselineOpen(const char *folder)
{
    LmdbBaseline *b = calloc(1, sizeof *b);
    if (!b)
        return NULL;
    MDB_txn *txn = NULL;
    if (mdb_env_create(&b->env) != 0 || mdb_env_set_maxdbs(b->env, 4) != 0
        || mdb_env_set_mapsize(b->env, (size_t)1 << 32) != 0 || mdb_env_open(b->env, folder, MDB_NOTLS, 0600) != 0
        || mdb_txn_begin(b->env, NULL, 0, &txn) != 0 || mdb_dbi_open(txn, "records", MDB_CREATE, &b->records) != 0
        || mdb_dbi_open(txn, "order", MDB_CREATE | MDB_DUPSORT | MDB_DUPFIXED, &b->order) != 0
        || mdb_set_compare(txn, b->records, compareKeys) != 0 || mdb_set_compare(txn, b->order, compareKeys) != 0
        || mdb_set_dupsort(txn, b->order, compareKeys) != 0 || mdb_txn_commit(txn) != 0
        || mdb_txn_begin(b->env, NULL, MDB_RDONLY, &b->read) != 0) {
        if (b->env)
            mdb_env_close(b->env);
        free(b);
        return NULL;
    }
    mdb_txn_reset(b->read);
    return b;
}

void lmdbBaselineClose(LmdbBaseline *b)
{
    if (!b)
        return;
    if (b->write)
        mdb_txn_abort(b->write);
    mdb_txn_abort(b->read);
    mdb_env_close(b->env);
    free(b);
}

int lmdbBaselineBegin(LmdbBaseline *b) { return mdb_txn_begin(b->env, NULL, 0, &b->write); }

int lmdbBaselinePutRecord(LmdbBaseline *b, uint64_t id, const void *record, size_t size)
{
    unsigned char key[8];
    bigEndian(id, key);
    MDB_val k = {8, key};
    MDB_val v = {size, (void *)record};
    return mdb_put(b->write, b->records, &k, &v, 0);
}

int lmdbBaselinePutOrder(LmdbBaseline *b, int64_t value, uint64_t id)
{
    unsigned char key[9];
    unsigned char data[8];
    orderKey(value, key);
    bigEndian(id, data);
    MDB_val k = {9, key};
    MDB_val v = {8, data};
    return mdb_put(b->write, b->order, &k, &v, 0);
}

int lmdbBaselineCommit(LmdbBaseline *b)
{
    const int rc = mdb_txn_commit(b->write);
    b->write = NULL;
    return rc;
}

uint64_t lmdbBaselineGetEach(LmdbBaseline *b, const uint64_t *ids, size_t count)
{
    uint64_t total = 0;
    for (size_t i = 0; i < count; ++i) {
        if (mdb_txn_renew(b->read) != 0)
            return 0;
        unsigned char key[8];
        bigEndian(ids[i], key);
        MDB_val k = {8, key};
        MDB_val v;
        const int rc = mdb_get(b->read, b->records, &k, &v);
        mdb_txn_reset(b->read);
        if (rc != 0)
            return 0;
        total += v.mv_size;
    }
    return total;
}

uint64_t lmdbBaselineWalkOrder(LmdbBaseline *b, size_t limit, int gets, int hasBound, int64_t bound)
{
    if (mdb_txn_renew(b->read) != 0)
        return 0;
    MDB_cursor *cursor = NULL;
    uint64_t total = 0;
    size_t taken = 0;
    if (mdb_cursor_open(b->read, b->order, &cursor) != 0)
        goto done;
    MDB_val k;
    MDB_val d;
    int rc;
    if (hasBound) {
        unsigned char key[9];
        orderKey(bound, key);
        k.mv_size = 9;
        k.mv_data = key;
        rc = mdb_cursor_get(cursor, &k, &d, MDB_SET_RANGE);
        if (rc == MDB_NOTFOUND)
            rc = mdb_cursor_get(cursor, &k, &d, MDB_LAST);
        else if (rc == 0 && memcmp(k.mv_data, key, 9) > 0)
            rc = mdb_cursor_get(cursor, &k, &d, MDB_PREV_NODUP);
    } else {
        rc = mdb_cursor_get(cursor, &k, &d, MDB_LAST);
    }
    // Values from the largest down; the ids of one value in their own order, as the store
    // breaks ties.
    while (rc == 0 && taken < limit) {
        size_t entries = 0;
        rc = mdb_cursor_get(cursor, &k, &d, MDB_FIRST_DUP);
        if (rc == 0)
            rc = mdb_cursor_count(cursor, &entries);
        // A value of one id keeps it in the node: there is no page of duplicates to read.
        if (rc == 0 && entries > 1)
            rc = mdb_cursor_get(cursor, &k, &d, MDB_GET_MULTIPLE);
        while (rc == 0 && taken < limit) {
            const unsigned char *p = d.mv_data;
            for (size_t i = 0; i + 8 <= d.mv_size && taken < limit; i += 8, ++taken) {
                const uint64_t id = fromBigEndian(p + i);
                total += id;
                if (gets) {
                    unsigned char key[8];
                    bigEndian(id, key);
                    MDB_val rk = {8, key};
                    MDB_val rv;
                    if (mdb_get(b->read, b->records, &rk, &rv) != 0) {
                        total = 0;
                        goto done;
                    }
                    total += rv.mv_size;
                }
            }
            rc = entries > 1 ? mdb_cursor_get(cursor, &k, &d, MDB_NEXT_MULTIPLE) : MDB_NOTFOUND;
        }
        if (taken < limit)
            rc = mdb_cursor_get(cursor, &k, &d, MDB_PREV_NODUP);
    }
done:
    if (cursor)
        mdb_cursor_close(cursor);
    mdb_txn_reset(b->read);
    return total;
}

'use strict';
// The incremental sync: "initial/sync?timestamp=t" answers what changed after t.
//
// From the seed, under data.sync:
//   account: {...}        merged into the caller's account (login_popup, ...)
//   reset: true           ask the device to reset its local data
//   changes: {name: [...]} record lists; a record goes out when its updated_at
//                         (0 when missing) is after the timestamp

function register(app) {
  const { state } = app;

  app.route('GET', 'initial/sync', (ctx) => {
    const since = Number(ctx.query.timestamp || 0);
    const sync = state.data.sync || {};
    const { access_token, refresh_token, ...account } = state.accounts.find((a) => a._id === ctx.accountId) || {};
    const data = { account: { ...account, ...(sync.account || {}) } };
    if (sync.reset !== undefined) data.reset = sync.reset;
    for (const [name, records] of Object.entries(sync.changes || {})) {
      data[name] = records.filter((r) => Number(r.updated_at || 0) > since);
    }
    return data;
  });
}

module.exports = { register };

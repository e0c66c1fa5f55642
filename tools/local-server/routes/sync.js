'use strict';
// The incremental sync and "another device".
//
// GET "initial/sync?timestamp=t" answers what changed in the data set after t (Unix
// seconds): every list key is present; a record changed since goes out as it stands now,
// a record deleted since as {"_id", "die": true}. What changed when is the journal that
// the change control keeps (state.data.journal: {kind, id, at}).
//
// POST /__control/change plays another device of the account: it applies the changes to
// the data set, journals them and sends the matching gzipped event to the agency's
// joined sockets (or only to `account`'s sockets):
//   {event, content: {type, data}, changes: [{kind, record} | {kind, die: id}],
//    timestamp?, account?}
// `kind` is a key of the answer ("properties", "dravonel", ...); timestamp defaults to
// now. {demo: n} plays the nth change of state.data.demo_changes instead (n from 1).
//
// From the seed, under data.sync (kept for the session's tests):
//   account: {...}        merged into the caller's account (login_popup, ...)
//   reset: true           ask the device to reset its local data
//   changes: {name: [...]} extra records; one goes out when its updated_at (0 when
//                         missing) is after the timestamp
//   omit: [name, ...]     list keys left out of the answer, as a broken server would

// The answer's list keys and the data set's collections behind them.
const KINDS = {
  agent: 'agent',
  contact: 'contact',
  district: 'district',
  hashtag: 'hashtag',
  dravonel: 'dravonel',
  unseen: 'unseen',
  shelf: 'shelf',
  note: 'note',
  task: 'task',
  properties: 'property',
  activity: 'property_activity',
};

// The id an entry of a kind is known by: unseen marks by their file code.
function idOf(kind, record) {
  if (kind === 'unseen') return String(record.code);
  if (kind === 'agent') return record.agent_ref && record.agent_ref._id;
  return record._id;
}

function register(app) {
  const { state } = app;
  const collection = (kind) => (state.data[KINDS[kind]] = state.data[KINDS[kind]] || []);
  const journal = () => (state.data.journal = state.data.journal || []);

  function applyChange(change, at) {
    if (!Object.prototype.hasOwnProperty.call(KINDS, change.kind)) throw new Error(`no kind ${change.kind}`);
    const records = collection(change.kind);
    const id = change.record ? idOf(change.kind, change.record) : String(change.die);
    if (!id) throw new Error('a change names no record');
    const index = records.findIndex((r) => idOf(change.kind, r) === id);
    if (change.record) {
      if (index >= 0) records[index] = change.record;
      else records.push(change.record);
    } else if (index >= 0) {
      records.splice(index, 1);
    }
    journal().push({ kind: change.kind, id, at });
  }

  app.controls.change = (body) => {
    // The demo's changes count from 1, as the README lists them.
    const number = Number(body.demo);
    const play = body.demo !== undefined
      ? (Number.isInteger(number) && number >= 1 ? (state.data.demo_changes || [])[number - 1] : undefined)
      : body;
    if (!play) throw new Error(`no demo change ${body.demo}`);
    const at = play.timestamp !== undefined ? play.timestamp : Math.floor(Date.now() / 1000);
    for (const change of play.changes || []) applyChange(change, at);
    let sockets = 0;
    if (play.event) {
      const payload = app.notificationPayload({ content: play.content, timestamp: at });
      for (const socket of app.sockets) {
        // The server holds one agency: every joined socket is one of its devices.
        const accountId = socket.data.accountId;
        if (!accountId || (play.account && accountId !== play.account)) continue;
        socket.emit(play.event, payload);
        ++sockets;
      }
    }
    return { ok: true, sockets, timestamp: at };
  };

  app.route('GET', 'initial/sync', (ctx) => {
    const since = Number(ctx.query.timestamp || 0);
    const sync = state.data.sync || {};
    const { access_token, refresh_token, ...account } = state.accounts.find((a) => a._id === ctx.accountId) || {};
    const data = { account: { ...account, ...(sync.account || {}) } };
    if (sync.reset !== undefined) data.reset = sync.reset;

    for (const kind of Object.keys(KINDS)) data[kind] = [];
    // The latest change of each record after the timestamp, in the order they happened.
    const latest = new Map();
    for (const entry of journal()) {
      if (entry.at <= since) continue;
      const key = `${entry.kind}\u0000${entry.id}`;
      latest.delete(key);
      latest.set(key, entry);
    }
    for (const { kind, id } of latest.values()) {
      const record = collection(kind).find((r) => idOf(kind, r) === id);
      data[kind].push(record || { _id: id, die: true });
    }
    for (const [name, records] of Object.entries(sync.changes || {})) {
      data[name] = (data[name] || []).concat(records.filter((r) => Number(r.updated_at || 0) > since));
    }
    for (const name of sync.omit || []) delete data[name];
    return data;
  });
}

module.exports = { register };

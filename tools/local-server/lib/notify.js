'use strict';
// Realtime notices to the agency's devices: each event carries a gzip stream of the JSON
// {content, timestamp}, the way the agency server sends them.
//
// A socket counts as a device of an account once its join has set socket.data.accountId;
// socket.data.token (the access token it joined with) tells the calling device apart, so
// that a change is announced to the other devices only.

const zlib = require('zlib');

// The main account of an account's agency: its parent for an agent, else itself.
function agencyOf(state, accountId) {
  const account = state.accounts.find((a) => a._id === accountId);
  return account && account.parent_ref ? account.parent_ref : accountId;
}

// Every account of the agency of accountId, its main account first.
function agencyAccounts(state, accountId) {
  const main = agencyOf(state, accountId);
  return [main, ...state.accounts.filter((a) => a.parent_ref === main).map((a) => a._id)];
}

function payloadOf(content) {
  return zlib.gzipSync(Buffer.from(JSON.stringify({ content, timestamp: Math.floor(Date.now() / 1000) }), 'utf8'));
}

// Sends the event to the sockets of the accounts, except the one that made the call.
function notifyAccounts(app, ctx, accountIds, event, content) {
  const auth = (ctx.req && ctx.req.headers.authorization) || '';
  const callerToken = auth.startsWith('Bearer ') ? auth.slice(7) : null;
  const payload = payloadOf(content);
  let count = 0;
  for (const socket of app.sockets) {
    if (!accountIds.includes(socket.data.accountId)) continue;
    if (callerToken && socket.data.token === callerToken) continue;
    socket.emit(event, payload);
    ++count;
  }
  return count;
}

module.exports = { agencyOf, agencyAccounts, notifyAccounts, payloadOf };

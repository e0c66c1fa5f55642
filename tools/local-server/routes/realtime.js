'use strict';
// The agency's realtime channel: "join" with an access token, "leave", and the gzipped
// notifications that /__control/emit pushes to the joined sockets. A joined socket keeps
// its account (socket.data.accountId) and token (socket.data.token), by which
// lib/notify.js tells the calling device apart from the account's other devices.
//
// From the seed, under data.realtime:
//   refuseJoins: n        the next n joins are refused (-1: every join)
//   refusal: {...}        what a refused join answers (default {"code": 2}; {} has no code)

const zlib = require('zlib');
const crypto = require('crypto');

// The answer to a token the server does not know.
const kUnknownTokenCode = 1;

function realtimeOf(state) {
  return state.data.realtime || {};
}

// Takes one planned refusal, if any is left.
function takeRefusal(state) {
  const realtime = realtimeOf(state);
  const left = realtime.refuseJoins || 0;
  if (left === 0) return null;
  if (left > 0) realtime.refuseJoins = left - 1;
  return realtime.refusal || { code: 2 };
}

// The one binary argument of a notification: {"content", "timestamp"} as gzipped JSON,
// the timestamp in Unix seconds (now, unless given).
// For the tests of broken payloads: `pad` adds that many spaces after the JSON, `text`
// is gzipped as it stands instead, and `random` sends that many random bytes unzipped.
function notificationPayload({ content, timestamp, pad, text, random }) {
  if (random !== undefined) return crypto.randomBytes(random);
  let json = text !== undefined ? text : JSON.stringify({ content, timestamp: timestamp === undefined ? Math.floor(Date.now() / 1000) : timestamp });
  if (pad) json += ' '.repeat(pad);
  return zlib.gzipSync(Buffer.from(json, 'utf8'));
}

function register(app) {
  const { state, requests } = app;
  app.notificationPayload = notificationPayload;

  app.socketHandlers.push((socket) => {
    socket.on('join', (payload) => {
      const { token = null, device = null } = payload && typeof payload === 'object' ? payload : {};
      requests.push({ method: 'SOCKET', path: 'join', body: { token, device } });
      const accountId = typeof token === 'string' ? state.tokens[token] : undefined;
      const refusal = accountId ? takeRefusal(state) : { code: kUnknownTokenCode };
      if (refusal) {
        socket.data.accountId = null;
        socket.data.token = null;
        socket.emit('join_result', refusal);
        return;
      }
      socket.data.accountId = accountId;
      socket.data.token = token;
      socket.emit('join_result', { code: 0 });
    });
    socket.on('leave', (payload) => {
      requests.push({ method: 'SOCKET', path: 'leave', body: payload === undefined ? null : payload });
      socket.data.accountId = null;
      socket.data.token = null;
      socket.emit('leave_result', {});
    });
  });
}

module.exports = { register, notificationPayload };

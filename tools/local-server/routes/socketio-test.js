'use strict';
// Test-only realtime behaviour for the Socket.IO client tests: echoes, acknowledgements the
// server asks for, binary payloads, server-side disconnects, a silenced heartbeat and raw
// packets. Also a scripted raw websocket endpoint ("/raw-eio/") that plays frames given by
// the test, for what a well-behaved Socket.IO server never sends.

const crypto = require('crypto');
const { URL } = require('url');

// Describes what arrived, so a test can tell a Buffer from an object that looks like one.
function describe(value) {
  if (Buffer.isBuffer(value)) return { buffer: value.toString('hex') };
  if (Array.isArray(value)) return value.map(describe);
  if (value && typeof value === 'object') {
    const out = {};
    for (const [k, v] of Object.entries(value)) out[k] = describe(v);
    return out;
  }
  return value;
}

function splitAck(args) {
  const ack = args.length && typeof args[args.length - 1] === 'function' ? args.pop() : null;
  return ack;
}

function silence(socket) {
  const conn = socket.conn;
  // The server neither pings nor times the client out, and drops everything it would send:
  // to the client it looks like a peer that stopped answering.
  clearTimeout(conn.pingIntervalTimer);
  clearTimeout(conn.pingTimeoutTimer);
  conn.pingTimeoutTimer = null;
  conn.schedulePing = () => {};
  conn.resetPingTimeout = () => {};
  conn.sendPacket = () => {};
}

function testHandlers(socket) {
  // Answers with the same arguments: through the acknowledgement when one is asked for,
  // else as an "echo" event.
  socket.on('test-echo', (...args) => {
    const ack = splitAck(args);
    if (ack) ack(...args);
    else socket.emit('echo', ...args);
  });
  socket.on('test-describe', (...args) => {
    const ack = splitAck(args);
    if (ack) ack(describe(args));
  });
  socket.on('test-slow-ack', (ms, ...args) => {
    const ack = splitAck(args);
    if (ack) setTimeout(() => ack(...args), ms);
  });
  socket.on('test-never-ack', () => {});
  // How many of the server's pings this connection has answered.
  let pongs = 0;
  socket.conn.on('packet', (packet) => { if (packet.type === 'pong') pongs += 1; });
  socket.on('test-pongs', (...args) => {
    const ack = splitAck(args);
    if (ack) ack(pongs);
  });
  // {event, args}: the server emits event with args and asks for an acknowledgement; the
  // client's answer comes back described as "test-answer".
  socket.on('test-ask', (request, ...rest) => {
    const ack = splitAck(rest);
    if (ack) ack(true);
    socket.emit(request.event, ...(request.args || []), (...answer) => socket.emit('test-answer', describe(answer)));
  });
  // {event, args}: a plain emit, with Buffers made from {"hex": "..."} values.
  socket.on('test-emit', (request, ...rest) => {
    const ack = splitAck(rest);
    const args = (request.args || []).map((a) => (a && typeof a === 'object' && typeof a.hex === 'string' ? Buffer.from(a.hex, 'hex') : a));
    socket.emit(request.event, ...args);
    if (ack) ack(true);
  });
  socket.on('test-disconnect', () => socket.disconnect(true));
  socket.on('test-drop', () => socket.conn.close());
  socket.on('test-silence', (...args) => {
    const ack = splitAck(args);
    if (ack) ack(true);
    silence(socket);
  });
  // Writes one raw Engine.IO message: text goes out as "4" + text, {"hex"} as a binary frame.
  socket.on('test-raw', (frames, ...rest) => {
    const ack = splitAck(rest);
    if (ack) ack(true);
    for (const f of frames) socket.conn.write(typeof f === 'string' ? f : Buffer.from(f.hex, 'hex'));
  });
}

function register(app) {
  const raw = [];          // one entry per raw websocket connection
  const disconnects = [];  // why each socket of the main namespace left, as the server saw it

  app.socketHandlers.push(testHandlers);
  app.socketHandlers.push((socket) => socket.on('disconnect', (reason) => disconnects.push(reason)));
  app.route('GET', 'socketio-test/raw-log', () => raw, { auth: false });
  app.route('GET', 'socketio-test/disconnects', () => disconnects, { auth: false });

  app.withIo((io) => {
    io.of('/test-refuse').use((socket, next) => {
      const error = new Error('refused by test');
      error.data = { code: 7 };
      next(error);
    });
    const auth = io.of('/test-auth');
    auth.use((socket, next) => (socket.handshake.auth && socket.handshake.auth.token === 'secret' ? next() : next(new Error('bad token'))));
    auth.on('connection', testHandlers);

    // ws comes with engine.io; resolve it from there so a flat or nested install both work.
    const WebSocket = require(require.resolve('ws', { paths: [require.resolve('engine.io')] }));
    const wss = new WebSocket.Server({ noServer: true });
    io.httpServer.on('upgrade', (req, socket, head) => {
      const url = new URL(req.url, 'http://localhost');
      if (!url.pathname.startsWith('/raw-eio/')) return;
      wss.handleUpgrade(req, socket, head, (ws) => play(ws, url, req, raw));
    });
  });
}

// Plays a script: a JSON array in the query parameter "script" of
//   "text"                 a text frame as it stands
//   {"open": {...}}        the Engine.IO handshake, with these fields over the defaults
//   {"binary": "hex"}      a binary frame
//   {"large": n}           the event "e" with one text of n letters, too large for a query
//   {"await": "prefix"}    waits for a text frame from the client that starts with prefix
//   {"wait": ms}
//   {"close": code}        a close handshake; {"terminate": true} drops the TCP connection
// and then keeps the connection open without a word.
function play(ws, url, req, log) {
  const entry = { path: url.pathname, query: Object.fromEntries(url.searchParams), headers: req.headers, received: [], closed: null };
  log.push(entry);
  let script = [];
  try { script = JSON.parse(url.searchParams.get('script') || '[]'); } catch (e) { script = []; }
  const waiters = [];
  ws.on('message', (data, isBinary) => {
    const text = isBinary ? null : data.toString('utf8');
    entry.received.push(isBinary ? { binary: Buffer.from(data).toString('hex') } : text);
    for (let i = 0; i < waiters.length; ++i) {
      if (text !== null && text.startsWith(waiters[i].prefix)) {
        waiters.splice(i, 1)[0].resolve();
        break;
      }
    }
  });
  ws.on('close', (code) => { entry.closed = code; });
  ws.on('error', () => {});

  const awaitText = (prefix) => new Promise((resolve) => {
    if (entry.received.some((r) => typeof r === 'string' && r.startsWith(prefix))) return resolve();
    waiters.push({ prefix, resolve });
  });
  (async () => {
    for (const step of script) {
      if (ws.readyState !== ws.OPEN) return;
      if (typeof step === 'string') ws.send(step);
      else if (step.open) {
        const open = { sid: crypto.randomBytes(10).toString('base64url'), upgrades: [], pingInterval: 25000, pingTimeout: 20000, maxPayload: 1000000, ...step.open };
        ws.send('0' + JSON.stringify(open));
      } else if (step.binary !== undefined) ws.send(Buffer.from(step.binary, 'hex'));
      else if (step.large !== undefined) ws.send(`42["e","${'a'.repeat(step.large)}"]`);
      else if (step.await !== undefined) await awaitText(step.await);
      else if (step.wait !== undefined) await new Promise((r) => setTimeout(r, step.wait));
      else if (step.close !== undefined) ws.close(step.close);
      else if (step.terminate) ws.terminate();
    }
  })();
}

module.exports = { register };

'use strict';
// HTTP routing, the answer envelope, bearer-token checks, the control API and the
// Socket.IO endpoint.

const http = require('http');
const { EventEmitter } = require('events');
const { URL } = require('url');
const { emptyState, applySeed, loadDemo } = require('./state');
const { generateAgencyData, redateDemo } = require('./agency-data');

function envelope(statusCode, message, data) {
  return { statusCode, message, data: data === undefined ? null : data, timestamp: Math.floor(Date.now() / 1000) };
}

// Paths the client calls without a bearer token.
function isOpenPath(path) {
  return path.includes('province') || path.includes('version') || path.startsWith('auth/') || path.startsWith('__');
}

function createApp({ demo, files, socketOptions = {}, archivesDir = null, replayPages = false }) {
  const state = emptyState();
  const routes = new Map();     // "METHOD path" -> {handler, auth}
  const prefixRoutes = [];      // {method, prefix, handler, auth}, for paths with ids
  const requests = [];          // what clients sent, read by tests
  const failures = [];          // planned failures: {path, method, status, body, count}
  const holds = [];             // held paths: {path, until: {path, count}}
  const arrivals = new EventEmitter(); // 'request' after each logged request, 'state' after a change a route reports
  arrivals.setMaxListeners(0);
  const sockets = new Set();
  let io = null;                // the Socket.IO instance, once a client upgrades (startIo)
  const ioSetUps = [];          // what route modules do to it once it exists

  const app = {
    state,
    archivesDir,
    replayPages,
    requests,
    envelope,
    // handler(ctx) returns {status, body} | envelope data (wrapped in a 200 envelope)
    route(method, path, handler, options = {}) {
      routes.set(`${method} ${path}`, { handler, auth: options.auth !== false && !isOpenPath(path) });
    },
    prefix(method, prefix, handler, options = {}) {
      prefixRoutes.push({ method, prefix, handler, auth: options.auth !== false && !isOpenPath(prefix) });
    },
    // Route modules call this after changing the state in the middle of an answer, for
    // /__control/await.
    stateChanged() { arrivals.emit('state'); },
    // Called after every request or control that may have changed the data set (the
    // demo keeps it in a file, lib/keep.js).
    changed() {},
    saveNow() {},
    io: null,
    // setUp(io) on the Socket.IO instance, now or once it is made.
    withIo(setUp) {
      if (io) setUp(io);
      else ioSetUps.push(setUp);
    },
    socketHandlers: [],  // route modules add their socket event handlers here
    controls: {},        // route modules add POST /__control/<name> handlers here
    answerStreams: {},   // name -> (res, state) writing a misbehaving answer, for failure plans
    sockets,
    listen: null,
    close: null,
    reset() {
      Object.assign(state, emptyState());
      requests.length = 0;
      failures.length = 0;
      holds.length = 0;
      load();
    },
  };

  // Requests outside /v<n>/: signed upload parts, media. Set before the route modules
  // load, so that each can wrap the one before it.
  app.raw = (req, res, url, raw, sendFn) => sendFn(res, 404, envelope(404, 'not found'));

  function load() {
    if (demo) {
      loadDemo(state);
      redateDemo(state.data, Date.now());
    }
    if (files !== undefined) applySeed(state, { data: generateAgencyData({ files }) });
  }
  load();
  require('../routes').register(app);

  function findRoute(method, path) {
    const exact = routes.get(`${method} ${path}`);
    if (exact) return { ...exact, rest: '' };
    for (const r of prefixRoutes) {
      if (r.method === method && path.startsWith(r.prefix)) return { ...r, rest: path.slice(r.prefix.length) };
    }
    return null;
  }

  function takeFailure(method, path, query) {
    const asked = (f) => !f.query || Object.entries(f.query).every(([key, value]) => query[key] === String(value));
    const i = failures.findIndex((f) => (f.path === path || f.path === '*') && (!f.method || f.method === method) && asked(f));
    if (i < 0) return null;
    const f = failures[i];
    if (--f.count <= 0) failures.splice(i, 1);
    return f;
  }

  // Resolves once the log holds `count` requests on `path`.
  function seen(path, count) {
    const enough = () => requests.filter((r) => r.path === path).length >= count;
    return new Promise((resolve) => {
      if (enough()) return resolve();
      const check = () => {
        if (!enough()) return;
        arrivals.off('request', check);
        resolve();
      };
      arrivals.on('request', check);
    });
  }

  function send(res, status, body, headers = {}) {
    const text = typeof body === 'string' || Buffer.isBuffer(body) ? body : JSON.stringify(body);
    res.writeHead(status, { 'Content-Type': typeof body === 'object' && !Buffer.isBuffer(body) ? 'application/json; charset=utf-8' : 'application/octet-stream', ...headers });
    res.end(text);
  }

  function control(req, res, url, body) {
    const what = url.pathname.slice('/__control/'.length);
    if (req.method === 'POST' && what === 'seed') {
      applySeed(state, body || {});
      return send(res, 200, { ok: true });
    }
    if (req.method === 'POST' && what === 'reset') {
      app.reset();
      return send(res, 200, { ok: true });
    }
    if (req.method === 'POST' && what === 'fail') {
      // {path, method?, query?, status, body?, count?, hang?, stream?}; query: only requests
      // with these query values (e.g. {page: 3}); stream names one of app.answerStreams (a
      // body that stalls or never ends)
      failures.push({ count: 1, status: 500, ...body });
      return send(res, 200, { ok: true });
    }
    if (req.method === 'POST' && what === 'hold') {
      // {path, until: {path, count}}: the next request on path waits (then runs as usual)
      // until the log holds count requests on until.path, so overlapping calls can be
      // made to overlap for certain.
      holds.push(body);
      return send(res, 200, { ok: true });
    }
    if (req.method === 'POST' && what === 'await') {
      // {path} or {key: "data.endlessSent", atLeast}, and ms: answers {met} as soon as a
      // request on path is logged or the state's number at key reaches atLeast, or after
      // ms, so that a test can hold a thread on the condition itself.
      const valueAt = (key) => key.split('.').reduce((v, part) => (v == null ? v : v[part]), state);
      const met = () => (body.path !== undefined && requests.some((r) => r.path === body.path))
        || (body.key !== undefined && Number(valueAt(body.key)) >= Number(body.atLeast));
      if (met()) return send(res, 200, { met: true });
      let timer = null;
      const check = () => {
        if (met()) finish();
      };
      const finish = () => {
        arrivals.off('request', check);
        arrivals.off('state', check);
        clearTimeout(timer);
        send(res, 200, { met: met() });
      };
      arrivals.on('request', check);
      arrivals.on('state', check);
      timer = setTimeout(finish, Number(body.ms) || 0);
      return undefined;
    }
    if (req.method === 'GET' && what === 'requests') return send(res, 200, requests);
    if (req.method === 'DELETE' && what === 'requests') {
      requests.length = 0;
      return send(res, 200, { ok: true });
    }
    if (req.method === 'GET' && what === 'state') return send(res, 200, state);
    if (req.method === 'POST' && what === 'emit') {
      // {event, args: [...], account?}: to every socket, or to the sockets joined for one
      // account. A realtime notification {event, content, timestamp, account?} goes out
      // as its one gzipped argument (routes/realtime.js).
      const isNotification = ['content', 'text', 'random'].some((key) => body[key] !== undefined);
      const args = isNotification ? [app.notificationPayload(body)] : (body.args || []);
      let count = 0;
      for (const s of sockets) {
        if (body.account && s.data.accountId !== body.account) continue;
        s.emit(body.event, ...args);
        ++count;
      }
      return send(res, 200, { ok: true, sockets: count });
    }
    // Controls that route modules add (app.controls[name] = (body) => answer).
    if (req.method === 'POST' && app.controls[what]) {
      try {
        return send(res, 200, app.controls[what](body || {}));
      } catch (e) {
        return send(res, 400, { error: String(e && e.message) });
      }
    }
    if (req.method === 'POST' && what === 'disconnect') {
      for (const s of sockets) s.disconnect(true);
      return send(res, 200, { ok: true });
    }
    return send(res, 404, { error: `no control ${req.method} ${what}` });
  }

  async function handle(req, res) {
    const url = new URL(req.url, 'http://localhost');
    const chunks = [];
    for await (const chunk of req) chunks.push(chunk);
    const raw = Buffer.concat(chunks);
    let body = null;
    const isJson = (req.headers['content-type'] || '').includes('json');
    if (raw.length && isJson) {
      try { body = JSON.parse(raw.toString('utf8')); } catch (e) { return send(res, 400, envelope(400, 'bad json')); }
    }

    if (url.pathname.startsWith('/__control/')) {
      if (req.method !== 'GET') app.changed();
      return control(req, res, url, body);
    }
    if (req.method !== 'GET' && req.method !== 'HEAD') app.changed();

    const match = /^\/v(\d+)\/(.*)$/.exec(url.pathname);
    const entry = {
      method: req.method,
      path: match ? match[2] : url.pathname,
      version: match ? Number(match[1]) : null,
      url: req.url,
      query: Object.fromEntries(url.searchParams),
      headers: req.headers,
      body: body !== null ? body : (raw.length ? { bytes: raw.length } : null),
    };
    requests.push(entry);
    arrivals.emit('request');
    if (!match) return app.raw(req, res, url, raw, send);

    const path = match[2];
    const held = holds.findIndex((h) => h.path === path);
    if (held >= 0) {
      const { until } = holds.splice(held, 1)[0];
      await seen(until.path, until.count);
    }
    const failure = takeFailure(req.method, path, entry.query);
    if (failure) {
      if (failure.hang) return; // never answers: for time-out tests
      if (failure.stream) return app.answerStreams[failure.stream](res, state);
      return send(res, failure.status, failure.body !== undefined ? failure.body : envelope(failure.status, failure.message || 'failure'));
    }

    const route = findRoute(req.method, path);
    if (!route) return send(res, 404, envelope(404, `no route ${req.method} ${path}`));

    let accountId = null;
    if (route.auth) {
      const auth = req.headers.authorization || '';
      const token = auth.startsWith('Bearer ') ? auth.slice(7) : '';
      accountId = state.tokens[token] || null;
      if (!accountId) return send(res, 401, envelope(401, 'Unauthorized'));
    }
    const ctx = { req, url, path, rest: route.rest, version: Number(match[1]), query: entry.query, body, raw, accountId, state, app };
    try {
      const result = await route.handler(ctx);
      // A handler that writes the answer itself (bodies that stall or never end).
      if (result && typeof result.stream === 'function') return result.stream(res);
      if (result && result.status !== undefined) return send(res, result.status, result.body, result.headers);
      return send(res, 200, envelope(200, 'OK', result));
    } catch (e) {
      console.error(e);
      return send(res, 500, envelope(500, String(e && e.message)));
    }
  }

  const server = http.createServer((req, res) => {
    handle(req, res).catch((e) => { console.error(e); try { send(res, 500, envelope(500, 'error')); } catch (_) {} });
  });

  // Socket.IO takes as long to load as the rest of the server's start, and most processes
  // that start this server (a test case each) never open a socket: it is made at the
  // first upgrade, which is then handed to it.
  function startIo() {
    const { Server } = require('socket.io');
    io = new Server(server, { transports: ['websocket'], serveClient: false, ...socketOptions });
    app.io = io;
    io.on('connection', (socket) => {
      sockets.add(socket);
      const headers = socket.handshake.headers;
      requests.push({ method: 'SOCKET', path: 'connect', version: headers.version ? Number(headers.version) : null, headers, query: socket.handshake.query, auth: socket.handshake.auth, body: null });
      socket.on('disconnect', () => sockets.delete(socket));
      socket.onAny(() => app.changed());
      for (const handler of app.socketHandlers) handler(socket);
    });
    for (const setUp of ioSetUps.splice(0)) setUp(io);
  }
  server.on('upgrade', function firstUpgrade(req, socket, head) {
    server.removeListener('upgrade', firstUpgrade);
    startIo();
    // To the listeners the instance and the route modules have just added.
    server.emit('upgrade', req, socket, head);
  });

  app.listen = (port, host, callback) => {
    server.listen(port, host, () => {
      app.port = server.address().port;
      callback(app.port);
    });
  };
  app.close = (callback) => {
    if (io) io.close();
    server.close(callback);
  };
  return app;
}

module.exports = { createApp, envelope, isOpenPath };

'use strict';
// Answers that misbehave, for the API client's limits: a body that never ends (also
// behind a redirect, and as a flood), one that stops halfway and stays silent, and one of an exact size.

// Set by register(): tells /__control/await of each piece sent.
let stateChanged = () => {};

// data.endlessSent tells a test how much the client let the server send, and
// data.endlessOpen whether the client still holds the connection.
function endless(res, state, paced = true) {
  res.writeHead(200, { 'Content-Type': 'application/json; charset=utf-8' }); // chunked
  res.write('{"statusCode":200,"data":"');
  const filler = Buffer.alloc(64 * 1024, 'x');
  state.data.endlessSent = 0;
  state.data.endlessOpen = true;
  let open = true;
  res.on('close', () => { open = false; state.data.endlessOpen = false; });
  const write = () => {
    state.data.endlessSent += filler.length;
    stateChanged();
    return res.write(filler);
  };
  // A piece a millisecond at most, as a fast network brings it. A sender on the same
  // machine that writes as fast as memory goes keeps the client's reader of a chunked
  // answer in one read for as long as it sends, which no network does.
  // Unpaced (a flood), it writes until the socket pushes back: a client must bound the
  // answer before the first byte, not count on a pause to catch up.
  const next = (then) => (paced ? setTimeout(then, 1) : setImmediate(then));
  const more = () => {
    if (!open) return;
    if (write()) next(more);
    else res.once('drain', () => next(more));
  };
  more();
}

// 200 and half an envelope, then silence with the connection kept open.
function stall(res) {
  res.writeHead(200, { 'Content-Type': 'application/json; charset=utf-8' });
  res.write('{"statusCode":200,');
}

function register(app) {
  stateChanged = () => app.stateChanged();
  // Also as failure plans, {"path": p, "stream": "endless" | "stall"}, for a path whose
  // own route answers well (or is no route of this server, as the channel relay's).
  app.answerStreams.endless = endless;
  app.answerStreams.stall = stall;
  for (const method of ['GET', 'POST']) {
    // 200, then a JSON text that grows for as long as the client reads.
    app.route(method, 'test/endless', (ctx) => ({ stream: (res) => endless(res, ctx.state) }), { auth: false });
    app.route(method, 'test/flood', (ctx) => ({ stream: (res) => endless(res, ctx.state, false) }), { auth: false });
    // 302 to the endless answer, for a bound that must outlive a redirect.
    app.route(method, 'test/moved', (ctx) => ({
      status: 302, body: '', headers: { Location: `/v${ctx.version}/test/endless` },
    }), { auth: false });
    app.route(method, 'test/stall', () => ({ stream: stall }), { auth: false });
    // ?bytes=n: a whole envelope of exactly n bytes (n of at least 28).
    app.route(method, 'test/sized', (ctx) => {
      const head = '{"statusCode":200,"data":"';
      const tail = '"}';
      const size = Number(ctx.query.bytes);
      const body = head + 'x'.repeat(Math.max(0, size - head.length - tail.length)) + tail;
      return { status: 200, body, headers: { 'Content-Type': 'application/json; charset=utf-8' } };
    }, { auth: false });
  }
}

module.exports = { register };

'use strict';
// A stand-in for the outside channel relay script: POST /relay/<access token>/channel_api.php
// with a form-encoded body. Each post is kept in state.data.relayPosts ({token, fields: [[name,
// value], ...]} in the order sent) and its fields are added to the request log entry as
// "form". A wrong token answers 403 with a text, as a script would.

const RELAY = /^\/relay\/([A-Za-z0-9]+)\/channel_api\.php$/;
// The token the demo's ".env" names.
const DEMO_TOKEN = 'demoRelayToken000000000000000000001';

function register(app) {
  const before = app.raw;
  app.raw = (req, res, url, raw, send) => {
    const match = RELAY.exec(url.pathname);
    if (!match || req.method !== 'POST') return before(req, res, url, raw, send);
    const fields = [...new URLSearchParams(raw.toString('utf8')).entries()];
    const entry = [...app.requests].reverse().find((r) => r.url === req.url);
    if (entry) entry.form = fields;
    app.state.data.relayPosts = (app.state.data.relayPosts || []).concat({ token: match[1], fields });
    const tokens = app.state.data.relayTokens || [DEMO_TOKEN];
    if (!tokens.includes(match[1])) return send(res, 403, 'forbidden', { 'Content-Type': 'text/plain' });
    return send(res, 200, 'ok', { 'Content-Type': 'text/plain' });
  };
}

module.exports = { register };

'use strict';
// Echo routes, gated and ungated, that tell a test what the server received.

function echo(ctx) {
  return { method: ctx.req.method, path: ctx.path, version: ctx.version, query: ctx.query, body: ctx.body, authorization: ctx.req.headers.authorization || null, account: ctx.accountId };
}

function register(app) {
  for (const method of ['GET', 'POST', 'PUT', 'DELETE', 'PATCH']) {
    app.prefix(method, 'test/echo', echo);
    app.prefix(method, 'test/open', echo, { auth: false });
  }
}

module.exports = { register };

'use strict';
// Sign-in: the demo's login code for any seeded mobile number.

const { issueTokens } = require('../lib/state');

function register(app) {
  const { state } = app;

  app.route('POST', 'auth/request-code', (ctx) => {
    const mobile = ctx.body && ctx.body.mobile;
    if (!state.accounts.some((a) => a.mobile === mobile)) return { status: 404, body: app.envelope(404, 'کاربری با این شماره یافت نشد') };
    return { sent: true };
  });

  app.route('POST', 'auth/verify-code', (ctx) => {
    const { mobile, code } = ctx.body || {};
    if (String(code) !== String(state.loginCode)) return { status: 400, body: app.envelope(400, 'کد وارد شده صحیح نیست') };
    return state.accounts.filter((a) => a.mobile === mobile).map(publicAccount);
  });

  app.route('POST', 'auth/login', (ctx) => {
    const { account_id: id, code } = ctx.body || {};
    const account = state.accounts.find((a) => a._id === id);
    if (!account || String(code) !== String(state.loginCode)) return { status: 400, body: app.envelope(400, 'ورود ناموفق بود') };
    return { account: publicAccount(account), ...issueTokens(state, account._id) };
  });

  app.route('POST', 'auth/refresh', (ctx) => {
    const token = ctx.body && ctx.body.refresh_token;
    const id = state.refreshTokens[token];
    if (!id) return { status: 401, body: app.envelope(401, 'Unauthorized') };
    delete state.refreshTokens[token];
    return issueTokens(state, id);
  });
}

function publicAccount(a) {
  const { access_token, refresh_token, ...rest } = a;
  return rest;
}

module.exports = { register };

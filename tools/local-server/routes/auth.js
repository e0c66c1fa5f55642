'use strict';
// Sign-in by mobile number and SMS code, the accounts of signed-in numbers, and token
// renewal.
//
// state.accounts holds two kinds of rows:
//   a person's own account: no parent_ref;
//   a membership of an agency: parent_ref = the agency's account id, type = the role
//   (0 agent, 1 secretary, 2 vice-manager), access = the rights; person_ref names the
//   person's own account when there is one, else the row stands for the person too.
// Tokens of a membership are issued to the membership row, so the other routes see an
// agent of the agency.

const { issueTokens } = require('../lib/state');
const accounts = require('../lib/accounts');

function register(app) {
  const { state } = app;
  const refuse = (status, message) => ({ status, body: app.envelope(status, message) });

  const byId = (id) => state.accounts.find((a) => a._id === id);
  const personOf = (membership) => (membership.person_ref ? byId(membership.person_ref) : membership) || membership;
  const ownAccounts = (mobiles) => state.accounts.filter((a) => !a.parent_ref && mobiles.includes(a.mobile));
  const memberships = (mobiles) => state.accounts.filter((a) => a.parent_ref && mobiles.includes(personOf(a).mobile));
  const knows = (mobile) => state.accounts.some((a) => a.mobile === mobile);

  const accountRecord = (a) => accounts.accountRecord(app, a);

  function linkRecord(m) {
    const agency = byId(m.parent_ref);
    return {
      _id: m._id,
      type: m.type !== undefined ? m.type : m.agent_type,
      access: m.access !== undefined ? m.access : 0,
      status: { type: 1, text: 'فعال' },
      date: m.date || null,
      checked: true,
      agent_ref: accountRecord(personOf(m)),
      user_ref: agency ? accountRecord(agency) : null,
      device: [],
      reset: [],
    };
  }

  const codeMatches = (code) => code !== undefined && code !== null && String(code) === String(state.loginCode);
  const bearer = (ctx) => {
    const auth = ctx.req.headers.authorization || '';
    return auth.startsWith('Bearer ') ? auth.slice(7) : '';
  };

  app.route('POST', 'auth/request-code', (ctx) => {
    const mobile = ctx.body && ctx.body.mobile;
    if (!knows(mobile)) return refuse(404, 'کاربری با این شماره یافت نشد');
    return true;
  });

  app.route('POST', 'auth/verify-code', (ctx) => {
    const { mobile, code } = ctx.body || {};
    if (!codeMatches(code)) return refuse(400, 'کد وارد شده صحیح نیست');
    if (!knows(mobile)) return refuse(404, 'کاربری با این شماره یافت نشد');
    const own = ownAccounts([mobile])[0];
    return { account: own ? accountRecord(own) : null, agent: memberships([mobile]).map(linkRecord) };
  });

  // {user_id, mobile, device, agent_id?, code?}: the owner account user_id, or the
  // person agent_id inside the agency user_id. With a code the code and the number
  // must match; without one the bearer must be a pair issued to that same account.
  app.route('POST', 'auth/login', (ctx) => {
    const { user_id: userId, agent_id: agentId, mobile, code } = ctx.body || {};
    const chosen = agentId !== undefined
      ? state.accounts.find((a) => a.parent_ref === userId && (a.person_ref || a._id) === agentId)
      : state.accounts.find((a) => a._id === userId && !a.parent_ref);
    if (!chosen) return refuse(400, 'حساب انتخاب شده یافت نشد');
    const person = chosen.parent_ref ? personOf(chosen) : chosen;
    if (code !== undefined) {
      if (!codeMatches(code) || person.mobile !== mobile) return refuse(400, 'کد وارد شده صحیح نیست');
    } else if (state.tokens[bearer(ctx)] !== chosen._id) {
      return refuse(400, 'ورود ناموفق بود، دوباره کد تایید بگیرید');
    }
    return {
      account: accountRecord(person),
      agent: chosen.parent_ref ? linkRecord(chosen) : null,
      ...issueTokens(state, chosen._id),
    };
  });

  app.route('POST', 'account/mine', (ctx) => {
    const mobiles = (ctx.body && Array.isArray(ctx.body.mobile) ? ctx.body.mobile : []).map(String);
    return { account: ownAccounts(mobiles).map(accountRecord), agent: memberships(mobiles).map(linkRecord) };
  });

  app.route('POST', 'auth/refresh', (ctx) => {
    const token = ctx.body && ctx.body.refresh_token;
    const id = state.refreshTokens[token];
    if (!id) return refuse(401, 'Unauthorized');
    delete state.refreshTokens[token];
    return issueTokens(state, id);
  });
}

module.exports = { register };

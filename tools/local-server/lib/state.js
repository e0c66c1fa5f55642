'use strict';
// The in-memory data set. Tests replace or extend it through /__control/seed.

const fs = require('fs');
const path = require('path');
const crypto = require('crypto');

function emptyState() {
  return {
    loginCode: '12345',
    accounts: [],          // {_id, mobile, name, family, type, agency_ref, ...}
    tokens: {},            // access token -> account id
    refreshTokens: {},     // refresh token -> account id
    data: {},              // collections for the later routes: property, dravonel, shelf, ...
  };
}

function issueTokens(state, accountId) {
  const access = 'at-' + crypto.randomBytes(12).toString('hex');
  const refresh = 'rt-' + crypto.randomBytes(12).toString('hex');
  state.tokens[access] = accountId;
  state.refreshTokens[refresh] = accountId;
  return { access_token: access, refresh_token: refresh };
}

// Seeds merge into the state: arrays and objects given replace what was there.
function applySeed(state, seed) {
  for (const [key, value] of Object.entries(seed || {})) {
    if (key === 'tokens' || key === 'refreshTokens') Object.assign(state[key], value);
    else if (key === 'data') Object.assign(state.data, value);
    else state[key] = value;
  }
  // Fixed tokens given with an account let tests call gated routes at once.
  for (const account of state.accounts) {
    if (account.access_token) state.tokens[account.access_token] = account._id;
    if (account.refresh_token) state.refreshTokens[account.refresh_token] = account._id;
  }
}

function loadDemo(state) {
  const dir = path.join(__dirname, '..', 'demo');
  for (const name of fs.readdirSync(dir).filter((n) => n.endsWith('.json')).sort()) {
    applySeed(state, JSON.parse(fs.readFileSync(path.join(dir, name), 'utf8')));
  }
}

module.exports = { emptyState, issueTokens, applySeed, loadDemo };

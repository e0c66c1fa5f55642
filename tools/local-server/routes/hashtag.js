'use strict';
// The "hashtag" paths over data.hashtag, the agencies' hashtags ({_id, title, user_ref}).
// A new one belongs to the caller's agency.

const { agencyOf } = require('../lib/notify');

function register(app) {
  const { state } = app;
  const records = () => (state.data.hashtag = state.data.hashtag || []);
  const refuse = (status, message) => ({ status, body: app.envelope(status, message) });

  app.route('POST', 'hashtag', (ctx) => {
    const body = ctx.body;
    if (!body || typeof body.title !== 'string') return refuse(400, 'مقدار title نامعتبر است');
    const agency = agencyOf(state, ctx.accountId);
    state.data.hashtagCount = (state.data.hashtagCount || 0) + 1;
    const record = { _id: `hashtag-${state.data.hashtagCount}`, title: body.title, user_ref: agency };
    records().push(record);
    return { _id: record._id, title: record.title };
  });
}

module.exports = { register };

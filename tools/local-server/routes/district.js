'use strict';
// POST "district" {title}: a new district of the caller's agency in data.district
// ({_id, title, user_ref}); the answer carries it under "data".

const { agencyOf } = require('../lib/notify');

function register(app) {
  const { state } = app;
  const records = () => (state.data.district = state.data.district || []);

  app.route('POST', 'district', (ctx) => {
    const body = ctx.body;
    if (!body || typeof body.title !== 'string' || !body.title.trim())
      return { status: 400, body: app.envelope(400, 'مقدار title نامعتبر است') };
    state.data.districtCount = (state.data.districtCount || 0) + 1;
    const record = { _id: `district-${state.data.districtCount}`, title: body.title, user_ref: agencyOf(state, ctx.accountId) };
    records().push(record);
    return { status: 200, body: app.envelope(200, 'OK', { _id: record._id, title: record.title }) };
  });
}

module.exports = { register };

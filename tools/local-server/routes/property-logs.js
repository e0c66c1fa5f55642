'use strict';
// GET property/logs/<file id>: the history of one of the caller's agency's files, each
// entry {_id, file_ref, user_ref, type, platform, desc} with desc as HTML.
//
// A seed gives the entries under data.property_log; without that list the history is
// made from the file's record, so that every demo file has one: its registration, its
// price and, for a file with an agent, the hand-over.

const { agencyOf } = require('../lib/notify');

function demoHistory(record) {
  const register = (record.dates && record.dates.register) || record.created_at || 0;
  const day = new Date(register).toISOString().slice(0, 10);
  const price = record.price && (record.price.price_2 || record.price.price_1);
  const entries = [{
    type: 1,
    platform: 1,
    desc: `<b>ثبت فایل</b><br>فایل با کد ${(record.code && record.code.auto) || ''} در تاریخ ${day} ثبت شد.`,
  }];
  if (price) {
    entries.push({
      type: 2,
      platform: 2,
      desc: `قیمت فایل به <b>${Number(price).toLocaleString('en-US')}</b> تومان تغییر کرد.`
        + '<br><a href="https://example.com/help/prices">راهنمای قیمت گذاری</a>',
    });
  }
  if (record.agent_ref) {
    entries.push({ type: 3, platform: 1, desc: `فایل به مشاور <i>${record.agent_ref}</i> سپرده شد.` });
  }
  return entries.map((entry, i) => ({
    _id: `${record._id}-log-${i + 1}`, file_ref: record._id, user_ref: record.user_ref || '', ...entry,
  }));
}

function register(app) {
  const { state } = app;

  app.prefix('GET', 'property/logs/', (ctx) => {
    let id;
    try {
      id = decodeURIComponent(ctx.rest);
    } catch (_) {
      return { status: 400, body: app.envelope(400, 'شناسه فایل نامعتبر است') };
    }
    const agency = agencyOf(state, ctx.accountId);
    const record = (state.data.property || []).find((r) => r._id === id && (r.user_ref || agency) === agency);
    if (!record) return { status: 404, body: app.envelope(404, 'فایل مورد نظر یافت نشد') };
    const seeded = state.data.property_log;
    return Array.isArray(seeded) ? seeded.filter((entry) => entry.file_ref === id) : demoHistory(record);
  });
}

module.exports = { register };

'use strict';
// GET property/logs/<file id>: the history of one of the caller's agency's files, each
// entry {_id, file_ref, user_ref, type, platform, desc} with desc as HTML.
//
// A seed gives the entries under data.property_log; without that list the history is
// made from the file's record, so that every demo file has one: its registration, its
// price and, for a file with an agent, the hand-over.

const { agencyOf } = require('../lib/notify');

// The Jalali date (year/month/day) of a moment in Tehran, as the agency's server writes it.
function jalaliDate(millis) {
  const local = new Date(millis + 3.5 * 3600000);
  const gy = local.getUTCFullYear();
  const gm = local.getUTCMonth() + 1;
  const gd = local.getUTCDate();
  const before = [0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334];
  const gy2 = gm > 2 ? gy + 1 : gy;
  let days = 355666 + 365 * gy + Math.floor((gy2 + 3) / 4) - Math.floor((gy2 + 99) / 100)
    + Math.floor((gy2 + 399) / 400) + gd + before[gm - 1];
  let jy = -1595 + 33 * Math.floor(days / 12053);
  days %= 12053;
  jy += 4 * Math.floor(days / 1461);
  days %= 1461;
  if (days > 365) {
    jy += Math.floor((days - 1) / 365);
    days = (days - 1) % 365;
  }
  const jm = days < 186 ? 1 + Math.floor(days / 31) : 7 + Math.floor((days - 186) / 30);
  const jd = 1 + (days < 186 ? days % 31 : (days - 186) % 30);
  const two = (n) => String(n).padStart(2, '0');
  return `${jy}/${two(jm)}/${two(jd)}`;
}

// The name the agency knows a user by: an account's, else an agent's of the data set.
function userName(state, id) {
  const account = (state.accounts || []).find((a) => a._id === id);
  if (account && account.name_family) return account.name_family;
  const agent = ((state.data && state.data.agent) || []).find((a) => a.agent_ref && a.agent_ref._id === id);
  return (agent && agent.agent_ref.name_family) || 'مشاور';
}

function demoHistory(state, record) {
  const register = (record.dates && record.dates.register) || record.created_at || 0;
  const day = jalaliDate(register);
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
    entries.push({ type: 3, platform: 1, desc: `فایل به مشاور <i>${userName(state, record.agent_ref)}</i> سپرده شد.` });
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
    return Array.isArray(seeded) ? seeded.filter((entry) => entry.file_ref === id) : demoHistory(state, record);
  });
}

module.exports = { register, jalaliDate };

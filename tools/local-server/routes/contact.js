'use strict';
// The phone book's paths over data.contact ({_id, user_ref, gender, name_family, mobile_1,
// mobile_2, phone_1, phone_2, address, job, type: [role codes]}):
//
//   POST   contact        {name_family, mobile_1, mobile_2, phone_1, phone_2, address, job,
//                         type}: a new contact of the caller's agency with the roles [type];
//                         answers the record
//   PUT    contact/<id>   the same seven values: the record's new values; answers the record
//   DELETE contact/<id>   {type}: the first equal role leaves the record, the record with its
//                         last role
//
// The id is one percent-encoded path segment; an id the agency does not have is a 404.
// An agent (not a vice-manager) without the phone-book right (32) is refused. Every change
// is announced as "contact_notify" to the agency's other devices: a removed contact as
// {_id, type: [], die: true}. The demo gets contacts of the role "other" and contacts
// with two roles, when it has none.

const { agencyOf, agencyAccounts, notifyAccounts } = require('../lib/notify');

const PHONE_BOOK = 32;
const VICE_MANAGER = 2;
const FIELDS = ['name_family', 'mobile_1', 'mobile_2', 'phone_1', 'phone_2', 'address', 'job'];
const REFUSED = 'دسترسی شما به این بخش توسط مدیریت محدود شده است.';

const DEMO_CONTACTS = [
  { _id: 'c-other-1', name_family: 'مهندس کاظمی', mobile_1: '09127770001', mobile_2: null, phone_1: '02144556677',
    phone_2: null, address: 'تهران، خیابان پاسداران، پلاک ۱۲', job: 'پیمانکار ساختمان', type: [18] },
  { _id: 'c-other-2', name_family: 'دفتر اسناد رسمی ۱۲۳', mobile_1: '09127770002', mobile_2: null, phone_1: '02188990011',
    phone_2: null, address: 'تهران، میدان ونک', job: 'دفترخانه', type: [18] },
  { _id: 'c-other-3', name_family: 'نقاش ساختمان', mobile_1: '09127770003', mobile_2: null, phone_1: null,
    phone_2: null, address: null, job: 'نقاش', type: [18] },
  { _id: 'c-two-1', name_family: 'پرویز شریفی', mobile_1: '09127770011', mobile_2: '09357770011', phone_1: null,
    phone_2: null, address: 'تهران، سعادت‌آباد', job: 'بازنشسته', type: [1, 5] },
  { _id: 'c-two-2', name_family: 'نازنین طاهری', mobile_1: '09127770012', mobile_2: null, phone_1: null,
    phone_2: null, address: null, job: null, type: [2, 6] },
];

const isText = (v) => v === null || typeof v === 'string';

function register(app) {
  const { state } = app;
  const book = () => (state.data.contact = state.data.contact || []);
  const refusal = (status, message) => ({ status, body: app.envelope(status, message) });
  // An answer whose data is the record: a record may hold keys a handler's result is read by.
  const answer = (record) => ({ status: 200, body: app.envelope(200, 'OK', record) });

  const dressDemo = () => {
    if (!Array.isArray(state.data.demo_changes) || !Array.isArray(state.data.contact)) return;
    const agency = state.accounts.find((a) => !a.parent_ref);
    for (const contact of DEMO_CONTACTS) {
      if (book().some((c) => c._id === contact._id)) continue;
      book().push({ ...contact, gender: null, type: [...contact.type], user_ref: agency ? agency._id : undefined });
    }
  };
  const reset = app.reset;
  app.reset = () => {
    reset();
    dressDemo();
  };
  dressDemo();

  const nextId = () => {
    state.data.nextIds = state.data.nextIds || {};
    state.data.nextIds.contact = (state.data.nextIds.contact || 0) + 1;
    return `contact-${state.data.nextIds.contact}`;
  };
  const mayUse = (ctx) => {
    const account = state.accounts.find((a) => a._id === ctx.accountId);
    if (!account || !account.parent_ref) return true;
    const role = account.type !== undefined ? account.type : account.agent_type;
    return role === VICE_MANAGER || ((account.access || 0) & PHONE_BOOK) === PHONE_BOOK;
  };
  const contactOf = (ctx, text) => {
    let id;
    try { id = decodeURIComponent(text); } catch (e) { return null; }
    if (!id || id.includes('/')) return null;
    const agency = agencyOf(state, ctx.accountId);
    return book().find((c) => c._id === id && (c.user_ref || agency) === agency) || null;
  };
  const valuesOf = (body) => {
    if (!body || typeof body !== 'object' || !FIELDS.every((k) => k in body && isText(body[k]))) return null;
    return Object.fromEntries(FIELDS.map((k) => [k, body[k]]));
  };
  const toAgency = (ctx, type, data) =>
    notifyAccounts(app, ctx, agencyAccounts(state, ctx.accountId), 'contact_notify', { type, data });
  const recordOf = (contact) => {
    const { user_ref: owner, ...record } = contact;
    return record;
  };

  app.route('POST', 'contact', (ctx) => {
    if (!mayUse(ctx)) return refusal(403, REFUSED);
    const values = valuesOf(ctx.body);
    if (!values || !Number.isInteger(ctx.body.type)) return refusal(400, 'درخواست نامعتبر است');
    const contact = { _id: nextId(), gender: null, ...values, type: [ctx.body.type], user_ref: agencyOf(state, ctx.accountId) };
    book().push(contact);
    toAgency(ctx, 'create', recordOf(contact));
    return answer(recordOf(contact));
  });

  app.prefix('PUT', 'contact/', (ctx) => {
    if (!mayUse(ctx)) return refusal(403, REFUSED);
    const contact = contactOf(ctx, ctx.rest);
    if (!contact) return refusal(404, 'مخاطب مورد نظر یافت نشد');
    const values = valuesOf(ctx.body);
    if (!values) return refusal(400, 'درخواست نامعتبر است');
    Object.assign(contact, values);
    toAgency(ctx, 'edit', recordOf(contact));
    return answer(recordOf(contact));
  });

  app.prefix('DELETE', 'contact/', (ctx) => {
    if (!mayUse(ctx)) return refusal(403, REFUSED);
    const contact = contactOf(ctx, ctx.rest);
    if (!contact) return refusal(404, 'مخاطب مورد نظر یافت نشد');
    const role = ctx.body && ctx.body.type;
    if (!Number.isInteger(role)) return refusal(400, 'درخواست نامعتبر است');
    const roles = [...(contact.type || [])];
    const at = roles.indexOf(role);
    if (at >= 0) roles.splice(at, 1);
    if (roles.length) {
      contact.type = roles;
      toAgency(ctx, 'delete', recordOf(contact));
      return answer(recordOf(contact));
    }
    book().splice(book().indexOf(contact), 1);
    toAgency(ctx, 'delete', { _id: contact._id, type: [], die: true });
    return answer({ _id: contact._id });
  });
}

module.exports = { register };

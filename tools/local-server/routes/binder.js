'use strict';
// The binder ("dravonel") paths over data.dravonel ({_id, name, trade_ref, property_ref,
// color, filter, access, user_ref}) and the wardrobes' lists of binders (data.shelf[].dravonel).
//
//   POST   dravonel                       {shelf_id, name, trade_id, property_id, access, color,
//                                         filter}: a new binder of the caller's agency, on the
//                                         wardrobe when shelf_id names one; answers {result}
//   PUT    dravonel/<id>                  {color, name}
//   PUT    dravonel/<id>/access           {agent_remove, agent_add}: the first equal id of each
//                                         removed one leaves access, the added are appended
//   DELETE dravonel/<id>                  the binder, off every wardrobe
//   DELETE dravonel/shelf/<shelf>/<id>    the binder off that wardrobe only
//   PUT    dravonel/shelf/<shelf>/dravonel {dravonel_remove: [ids], dravonel_add: [{dravonel_id} or
//                                         {dravonel: {trade_ref, property_ref, color}}]}: takes
//                                         the removed off the wardrobe and puts the added on it,
//                                         making the plain binders that are new; answers
//                                         {dravonels: the new binder records}
//
// Ids are one percent-encoded path segment each. Every change is announced as
// "dravonel_notify" to the agency's other devices (a removal from a wardrobe also as the
// wardrobe's "shelf_notify", which carries the change). The demo gets a binder without
// filters and one with filters and no own name, when it has neither.

const { agencyOf, agencyAccounts, notifyAccounts } = require('../lib/notify');

const isTexts = (v) => Array.isArray(v) && v.every((t) => typeof t === 'string');
const isInteger = (v) => Number.isInteger(v);

const DEMO_BINDERS = [
  { _id: 'b-demo-plain', name: null, trade_ref: 1, property_ref: 50, color: 7, filter: [], access: ['acc-agent-1'] },
  { _id: 'b-demo-filter', name: null, trade_ref: 2, property_ref: 50, color: 18,
    filter: [{ key: 'price.price_1', value: { value_1: '100000000', value_2: '1000000000' } },
      { key: 'district_ref', value: { value_1: 'd-000002' } }],
    access: ['acc-agent-1', 'acc-agent-2'] },
];

function refusal(status, message) {
  return { status, body: { statusCode: status, message, data: null, timestamp: Math.floor(Date.now() / 1000) } };
}

// A filter item as the client sends it: {key, value: {value_1?, value_2?}} with texts.
function isFilter(item) {
  if (!item || typeof item !== 'object' || typeof item.key !== 'string') return false;
  const value = item.value;
  if (!value || typeof value !== 'object') return false;
  return ['value_1', 'value_2'].every((k) => value[k] === undefined || typeof value[k] === 'string');
}

function register(app) {
  const { state } = app;
  const binders = () => (state.data.dravonel = state.data.dravonel || []);
  const shelves = () => (state.data.shelf = state.data.shelf || []);

  const dressDemo = () => {
    const { data } = state;
    if (!Array.isArray(data.demo_changes)) return;
    const shelf = shelves()[0];
    for (const binder of DEMO_BINDERS) {
      if (binders().some((b) => b._id === binder._id)) continue;
      binders().push(JSON.parse(JSON.stringify(binder)));
      if (shelf) shelf.dravonel = [...(shelf.dravonel || []), binder._id];
    }
  };
  const reset = app.reset;
  app.reset = () => {
    reset();
    dressDemo();
  };
  dressDemo();

  const ofAgency = (ctx, record) => (record.user_ref || agencyOf(state, ctx.accountId)) === agencyOf(state, ctx.accountId);
  const binderOf = (ctx, id) => binders().find((b) => b._id === id && ofAgency(ctx, b));
  const shelfOf = (ctx, id) => shelves().find((s) => s._id === id && ofAgency(ctx, s));
  const toAgency = (ctx, event, content) =>
    notifyAccounts(app, ctx, agencyAccounts(state, ctx.accountId), event, content);
  // One path segment: an empty or a slashed id names no binder.
  const segment = (text) => {
    let id;
    try { id = decodeURIComponent(text); } catch (e) { return null; }
    return id && !id.includes('/') ? id : null;
  };

  app.route('POST', 'dravonel', (ctx) => {
    const b = ctx.body || {};
    if (typeof b.shelf_id !== 'string' || typeof b.name !== 'string' || !isInteger(b.trade_id)
        || !isInteger(b.property_id) || !isTexts(b.access) || !isInteger(b.color)
        || !Array.isArray(b.filter) || !b.filter.every(isFilter)) {
      return refusal(400, 'درخواست نامعتبر است');
    }
    state.data.dravonelCount = (state.data.dravonelCount || 0) + 1;
    const record = {
      _id: `dravonel-${state.data.dravonelCount}`,
      name: b.name,
      trade_ref: b.trade_id,
      property_ref: b.property_id,
      color: b.color,
      filter: b.filter.map((f) => ({ key: f.key, value: { ...f.value } })),
      access: [...b.access],
      user_ref: agencyOf(state, ctx.accountId),
    };
    binders().push(record);
    const shelf = b.shelf_id ? shelfOf(ctx, b.shelf_id) : null;
    if (shelf) shelf.dravonel = [...(shelf.dravonel || []), record._id];
    toAgency(ctx, 'dravonel_notify', { type: 'create', data: { result: record, shelf_id: shelf ? shelf._id : null } });
    return { result: record };
  });

  const isAddEntry = (e) => e && typeof e === 'object' && (typeof e.dravonel_id === 'string'
    || (e.dravonel && typeof e.dravonel === 'object' && isInteger(e.dravonel.trade_ref)
      && isInteger(e.dravonel.property_ref) && isInteger(e.dravonel.color)));

  // Registered before "dravonel/", which would take these paths too.
  app.prefix('PUT', 'dravonel/shelf/', (ctx) => {
    const parts = ctx.rest.split('/');
    const shelfId = parts.length === 2 && parts[1] === 'dravonel' ? segment(parts[0]) : null;
    const shelf = shelfId && shelfOf(ctx, shelfId);
    if (!shelf) return refusal(404, 'کمد مورد نظر یافت نشد');
    const body = ctx.body || {};
    if (!isTexts(body.dravonel_remove) || !Array.isArray(body.dravonel_add) || !body.dravonel_add.every(isAddEntry)
        || body.dravonel_add.some((e) => typeof e.dravonel_id === 'string' && !binderOf(ctx, e.dravonel_id))) {
      return refusal(400, 'درخواست نامعتبر است');
    }
    const made = [];
    let list = (shelf.dravonel || []).filter((id) => !body.dravonel_remove.includes(id));
    for (const entry of body.dravonel_add) {
      if (typeof entry.dravonel_id === 'string') {
        if (!list.includes(entry.dravonel_id)) list.push(entry.dravonel_id);
        continue;
      }
      state.data.dravonelCount = (state.data.dravonelCount || 0) + 1;
      const record = {
        _id: `dravonel-${state.data.dravonelCount}`,
        name: null,
        trade_ref: entry.dravonel.trade_ref,
        property_ref: entry.dravonel.property_ref,
        color: entry.dravonel.color,
        filter: [],
        access: [],
        user_ref: agencyOf(state, ctx.accountId),
      };
      binders().push(record);
      made.push(record);
      list.push(record._id);
    }
    shelf.dravonel = list;
    toAgency(ctx, 'shelf_notify', { type: 'shelf_dravonel', data: { shelf_id: shelfId,
      dravonel_add: body.dravonel_add.filter((e) => typeof e.dravonel_id === 'string'),
      dravonel_remove: body.dravonel_remove, dravonels: made } });
    return { dravonels: made };
  });

  app.prefix('DELETE', 'dravonel/shelf/', (ctx) => {
    const parts = ctx.rest.split('/');
    const shelfId = parts.length === 2 ? segment(parts[0]) : null;
    const binderId = parts.length === 2 ? segment(parts[1]) : null;
    const shelf = shelfId && shelfOf(ctx, shelfId);
    if (!shelf || !binderId || !binderOf(ctx, binderId)) return refusal(404, 'دراونل مورد نظر یافت نشد');
    shelf.dravonel = (shelf.dravonel || []).filter((id) => id !== binderId);
    toAgency(ctx, 'shelf_notify', { type: 'dravonel_remove', data: { dravonel_id: binderId, shelf_id: shelfId } });
    toAgency(ctx, 'dravonel_notify', { type: 'shelf_remove', data: { _id: binderId, shelf_id: shelfId } });
    return {};
  });

  app.prefix('PUT', 'dravonel/', (ctx) => {
    const access = ctx.rest.endsWith('/access');
    const id = segment(access ? ctx.rest.slice(0, -'/access'.length) : ctx.rest);
    const found = id && binderOf(ctx, id);
    if (!found) return refusal(404, 'دراونل مورد نظر یافت نشد');
    const body = ctx.body || {};
    if (access) {
      if (!isTexts(body.agent_remove) || !isTexts(body.agent_add)) return refusal(400, 'درخواست نامعتبر است');
      const list = [...(found.access || [])];
      for (const removed of body.agent_remove) {
        const at = list.indexOf(removed);
        if (at >= 0) list.splice(at, 1);
      }
      list.push(...body.agent_add);
      found.access = list;
      toAgency(ctx, 'dravonel_notify', { type: 'access', data: found });
      return {};
    }
    if (!isInteger(body.color) || typeof body.name !== 'string') return refusal(400, 'درخواست نامعتبر است');
    found.color = body.color;
    found.name = body.name;
    toAgency(ctx, 'dravonel_notify', { type: 'edit', data: { _id: id, color: found.color, name: found.name } });
    return {};
  });

  app.prefix('DELETE', 'dravonel/', (ctx) => {
    const id = segment(ctx.rest);
    const found = id && binderOf(ctx, id);
    if (!found) return refusal(404, 'دراونل مورد نظر یافت نشد');
    state.data.dravonel = binders().filter((b) => b !== found);
    for (const shelf of shelves()) shelf.dravonel = (shelf.dravonel || []).filter((b) => b !== id);
    toAgency(ctx, 'dravonel_notify', { type: 'delete', data: { _id: id } });
    return {};
  });
}

module.exports = { register };

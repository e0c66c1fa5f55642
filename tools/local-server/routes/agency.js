'use strict';
// The "agency" paths: the manager runs the members of its agency. data.agent holds the
// member records the client downloads ({agent_ref: the person, access, type, status,
// date, device, reset}; an optional user_ref names the agency, else it is the only one);
// a member's row in state.accounts (parent_ref = the agency) follows each change, so that
// its sign-in and rights stay in step. data.device holds the signed-in devices
// ({account_ref: the person, _id, app, model, os, ip, token, current_version, last_seen,
// notification_token, platform}).
//
// Only the main account and its vice-managers may call an agency path (a member may read
// its own devices); every change is announced as "account_notify" to the agency's other
// devices, in the shapes the client's handler reads.

const { agencyAccounts, notifyAccounts } = require('../lib/notify');
const { accountRecord } = require('../lib/accounts');
const { demoUsers } = require('./friend');

const REFUSED = 'دسترسی شما به این بخش توسط مدیریت محدود شده است.';

function register(app) {
  const { state } = app;
  const refuse = (status, message) => ({ status, body: app.envelope(status, message) });
  // A member record has a "status" of its own: it goes out in an envelope made here.
  const answer = (record) => ({ status: 200, body: app.envelope(200, 'OK', record) });

  const rowOf = (id) => state.accounts.find((a) => a._id === id);
  const personIdOf = (row) => (row ? row.person_ref || row._id : null);
  const roleOf = (row) => (row.type !== undefined ? row.type : row.agent_type);
  // The caller's agency and whether it may run it.
  function callerOf(ctx) {
    const row = rowOf(ctx.accountId);
    if (!row) return null;
    const agency = row.parent_ref || row._id;
    return { row, agency, person: personIdOf(row), manager: !row.parent_ref || roleOf(row) === 2 };
  }
  const members = () => {
    if (!Array.isArray(state.data.agent)) state.data.agent = [];
    return state.data.agent;
  };
  const memberOf = (caller, id) => members().find((m) => m.agent_ref && m.agent_ref._id === id
    && (m.user_ref || caller.agency) === caller.agency);
  const membershipOf = (caller, id) => state.accounts.find((a) => a.parent_ref === caller.agency && personIdOf(a) === id);
  const devices = () => {
    if (!Array.isArray(state.data.device)) state.data.device = [];
    return state.data.device;
  };
  const segment = (text) => {
    try {
      const id = decodeURIComponent(text);
      return id && !id.includes('/') ? id : null;
    } catch (_) {
      return null;
    }
  };
  const toAgency = (ctx, event, content) => notifyAccounts(app, ctx, agencyAccounts(state, ctx.accountId), event, content);
  const ids = (value) => (Array.isArray(value) ? value.filter((v) => typeof v === 'string') : null);
  // The people who can join by mobile: own accounts and the demo's users of other agencies.
  const people = () => state.accounts.filter((a) => !a.parent_ref)
    .concat(demoUsers.filter((u) => !state.accounts.some((a) => a._id === u._id)));

  // Every agency path but one's own devices needs a manager.
  const managing = (handler) => (ctx) => {
    const caller = callerOf(ctx);
    if (!caller || !caller.manager) return refuse(403, REFUSED);
    return handler(ctx, caller);
  };

  app.route('GET', 'account/device', (ctx) => {
    const caller = callerOf(ctx);
    if (!caller) return refuse(404, 'حساب یافت نشد');
    return devices().filter((d) => d.account_ref === caller.person).map(({ account_ref, ...device }) => device);
  });

  app.prefix('GET', 'agency/device/', (ctx) => {
    const caller = callerOf(ctx);
    const id = segment(ctx.rest);
    if (!caller) return refuse(404, 'حساب یافت نشد');
    if (!id) return refuse(400, 'شناسه کاربر نامعتبر است');
    if (id !== caller.person && !caller.manager) return refuse(403, REFUSED);
    if (id !== caller.person && !memberOf(caller, id)) return refuse(404, 'کاربر مورد نظر عضو بنگاه نیست');
    return devices().filter((d) => d.account_ref === id).map(({ account_ref, ...device }) => device);
  });

  app.route('DELETE', 'account/device_remove', (ctx) => {
    const caller = callerOf(ctx);
    const { device_id: deviceId, agent_id: agentId } = ctx.body || {};
    if (!caller) return refuse(404, 'حساب یافت نشد');
    if (typeof deviceId !== 'string' || !deviceId) return refuse(400, 'شناسه دستگاه نامعتبر است');
    let owner = caller.person;
    if (agentId !== undefined) {
      if (typeof agentId !== 'string' || !agentId) return refuse(400, 'شناسه کاربر نامعتبر است');
      if (!caller.manager) return refuse(403, REFUSED);
      if (!memberOf(caller, agentId)) return refuse(404, 'کاربر مورد نظر عضو بنگاه نیست');
      owner = agentId;
    }
    const at = devices().findIndex((d) => d._id === deviceId && d.account_ref === owner);
    if (at < 0) return refuse(404, 'دستگاه مورد نظر یافت نشد');
    devices().splice(at, 1);
    return {};
  });

  app.prefix('GET', 'agency/find/', managing((ctx, caller) => {
    const mobile = segment(ctx.rest);
    if (!mobile || !/^09[0-9]{9}$/.test(mobile)) return refuse(400, 'شماره همراه نامعتبر است');
    const person = people().find((p) => p.mobile === mobile);
    if (!person) return refuse(404, 'کاربری با این شماره یافت نشد');
    if (person._id === caller.agency || memberOf(caller, person._id)) {
      return refuse(400, 'این کاربر در حال حاضر عضو بنگاه است');
    }
    const record = accountRecord(app, person);
    return { _id: record._id, name_family: record.name_family || '', mobile: record.mobile || '', profile_image: record.profile_image || '' };
  }));

  app.route('POST', 'agency', managing((ctx, caller) => {
    const body = ctx.body || {};
    const binderIds = ids(body.dravonel);
    const shelfIds = ids(body.shelf);
    if (typeof body.agent_id !== 'string' || !body.agent_id) return refuse(400, 'مقدار agent_id نامعتبر است');
    if (!Number.isInteger(body.access) || !Number.isInteger(body.type) || !binderIds || !shelfIds) {
      return refuse(400, 'اطلاعات کاربر نامعتبر است');
    }
    const person = people().find((p) => p._id === body.agent_id);
    if (!person) return refuse(404, 'کاربر مورد نظر یافت نشد');
    if (person._id === caller.agency || memberOf(caller, person._id)) {
      return refuse(400, 'این کاربر در حال حاضر عضو بنگاه است');
    }
    const record = {
      agent_ref: accountRecord(app, person),
      access: body.access,
      type: body.type,
      status: { type: 1, text: 'فعال' },
      date: Date.now(),
      device: [],
      reset: [],
    };
    members().push(record);
    const own = state.accounts.includes(person);
    state.accounts.push({
      _id: own ? `mem-${caller.agency}-${person._id}` : person._id,
      ...(own ? { person_ref: person._id } : {}),
      mobile: person.mobile,
      name_family: person.name_family,
      parent_ref: caller.agency,
      type: body.type,
      agent_type: body.type,
      access: body.access,
    });
    for (const binder of state.data.dravonel || []) {
      if (binderIds.includes(binder._id) && !(binder.access || []).includes(person._id)) binder.access = [...(binder.access || []), person._id];
    }
    for (const shelf of state.data.shelf || []) {
      if (shelfIds.includes(shelf._id) && !(shelf.access || []).includes(person._id)) shelf.access = [...(shelf.access || []), person._id];
    }
    toAgency(ctx, 'account_notify', { type: 'agent_create', data: record });
    return answer(record);
  }));

  app.prefix('PUT', 'agency/edit/', managing((ctx, caller) => {
    const id = segment(ctx.rest);
    const { access, type } = ctx.body || {};
    if (!Number.isInteger(access) || !Number.isInteger(type)) return refuse(400, 'اطلاعات کاربر نامعتبر است');
    const record = id && memberOf(caller, id);
    if (!record) return refuse(404, 'کاربر مورد نظر عضو بنگاه نیست');
    record.access = access;
    record.type = type;
    const row = membershipOf(caller, id);
    if (row) Object.assign(row, { access, type, agent_type: type });
    toAgency(ctx, 'account_notify', { type: 'agent_edit', data: record });
    return answer(record);
  }));

  app.prefix('PUT', 'agency/change_status/', managing((ctx, caller) => {
    const id = segment(ctx.rest);
    const status = ctx.body && ctx.body.type;
    if (status !== 1 && status !== 2) return refuse(400, 'وضعیت نامعتبر است');
    const record = id && memberOf(caller, id);
    if (!record) return refuse(404, 'کاربر مورد نظر عضو بنگاه نیست');
    record.status = { type: status, text: status === 1 ? 'فعال' : 'غیر فعال' };
    toAgency(ctx, 'account_notify', { type: 'agent_status', data: { agent_ref: { agent_ref: id, status: record.status } } });
    return answer(record);
  }));

  app.route('DELETE', 'agency', managing((ctx, caller) => {
    const id = ctx.body && ctx.body.agent_id;
    const record = typeof id === 'string' && id ? memberOf(caller, id) : null;
    if (!record) return refuse(404, 'کاربر مورد نظر عضو بنگاه نیست');
    members().splice(members().indexOf(record), 1);
    const row = membershipOf(caller, id);
    if (row) state.accounts.splice(state.accounts.indexOf(row), 1);
    // The member's files go to the manager.
    for (const file of state.data.property || []) {
      if (file.agent_ref === id) file.agent_ref = null;
    }
    toAgency(ctx, 'account_notify', { type: 'agent_remove', data: { remove: { _id: row ? row._id : id, agent_ref: id } } });
    return {};
  }));

  // The binders or wardrobes a member may open: both lists applied, the ids not found
  // left out of the answer.
  const accessPath = (collection, event) => managing((ctx, caller) => {
    const { agent_id: agentId, add, remove } = ctx.body || {};
    const added = ids(add);
    const removed = ids(remove);
    if (typeof agentId !== 'string' || !agentId || !added || !removed) return refuse(400, 'اطلاعات دسترسی نامعتبر است');
    if (!memberOf(caller, agentId)) return refuse(404, 'کاربر مورد نظر عضو بنگاه نیست');
    const done = { success_add: [], success_remove: [] };
    for (const entity of state.data[collection] || []) {
      if ((entity.user_ref || caller.agency) !== caller.agency) continue;
      const access = entity.access || [];
      if (added.includes(entity._id)) {
        if (!access.includes(agentId)) access.push(agentId);
        done.success_add.push(entity._id);
      }
      if (removed.includes(entity._id)) {
        const at = access.indexOf(agentId);
        if (at >= 0) access.splice(at, 1);
        done.success_remove.push(entity._id);
      }
      entity.access = access;
    }
    toAgency(ctx, event, { type: 'agent_access', data: { agent_id: agentId, ...done } });
    return done;
  });
  app.route('PUT', 'agency/dravonel_access', accessPath('dravonel', 'dravonel_notify'));
  app.route('PUT', 'agency/shelf_access', accessPath('shelf', 'shelf_notify'));
}

module.exports = { register };

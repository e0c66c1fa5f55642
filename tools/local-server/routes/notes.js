'use strict';
// The "note" and "task" paths over data.note ({_id, user_ref, title, body, color,
// date: {alarm}, updated_at}) and data.task ({_id, user_ref, title, body, color,
// description, create, endDate, doneBy, assignedTo}).
//
//   POST   note            {title, body, color, alarm}          a note of the caller's
//   PUT    note/<id>       the same                             the caller's own note only
//   DELETE note/<id>
//   POST   task            {title, body, color, assigned_to}    managers only
//   PUT    task/<id>       the same                             managers only
//   DELETE task/<id>                                            managers only
//   PUT    task/done       {task_id, description}               a manager, or an agent the task is assigned to
//
// Ids are one percent-encoded path segment. Managers are an agency's main account and
// its vice-managers (role 2). A note's change goes out as "note_notify" to the caller's
// other devices, a task's as "task_notify" to the agency's other devices, both as
// {type: create | edit | remove (| done), data: the record}. The demo gets notes due
// today, on other days and without a reminder, and open and done tasks, when it starts.

const { agencyOf, agencyAccounts, notifyAccounts } = require('../lib/notify');
const { demoNotesAndTasks } = require('../lib/agency-data');

const isText = (v) => typeof v === 'string';
const isTexts = (v) => Array.isArray(v) && v.every(isText);

function register(app) {
  const { state } = app;
  const notes = () => (state.data.note = state.data.note || []);
  const tasks = () => (state.data.task = state.data.task || []);
  const refuse = (status, message) => ({ status, body: app.envelope(status, message) });

  const account = (id) => state.accounts.find((a) => a._id === id);
  const isManager = (id) => {
    const a = account(id);
    if (!a) return false;
    if (!a.parent_ref) return true;
    return (a.type !== undefined ? a.type : a.agent_type) === 2;
  };

  const noteAnswer = (r) => ({ _id: r._id, user_ref: r.user_ref, title: r.title, body: r.body, color: r.color,
    date: { alarm: r.date ? r.date.alarm : null }, updated_at: r.updated_at });
  const taskAnswer = (r) => {
    const answer = { _id: r._id, title: r.title, body: r.body, color: r.color, description: r.description === undefined ? null : r.description,
      create: r.create, endDate: r.endDate === undefined ? null : r.endDate, assignedTo: r.assignedTo || [] };
    if (r.doneBy) answer.doneBy = r.doneBy;
    return answer;
  };

  const toOwnDevices = (ctx, type, record) =>
    notifyAccounts(app, ctx, [ctx.accountId], 'note_notify', { type, data: noteAnswer(record) });
  const toAgency = (ctx, type, record) =>
    notifyAccounts(app, ctx, agencyAccounts(state, ctx.accountId), 'task_notify', { type, data: taskAnswer(record) });

  function idOfPath(ctx) {
    try {
      return decodeURIComponent(ctx.rest);
    } catch (_) {
      return null;
    }
  }
  const noteOf = (ctx) => {
    const id = idOfPath(ctx);
    return notes().find((n) => n._id === id && n.user_ref === ctx.accountId);
  };
  const taskOf = (ctx, id) => {
    const agency = agencyOf(state, ctx.accountId);
    return tasks().find((t) => t._id === id && (t.user_ref || agency) === agency);
  };

  function noteBodyFault(body) {
    if (!body || typeof body !== 'object') return 'بدنه درخواست نامعتبر است';
    for (const key of ['title', 'body', 'color']) if (!isText(body[key])) return `مقدار ${key} نامعتبر است`;
    if (!Number.isInteger(body.alarm)) return 'مقدار alarm نامعتبر است';
    return null;
  }
  function taskBodyFault(body) {
    if (!body || typeof body !== 'object') return 'بدنه درخواست نامعتبر است';
    for (const key of ['title', 'body', 'color']) if (!isText(body[key])) return `مقدار ${key} نامعتبر است`;
    if (!isTexts(body.assigned_to)) return 'مقدار assigned_to نامعتبر است';
    return null;
  }
  const managersOnly = (ctx) => (isManager(ctx.accountId) ? null : refuse(403, 'فقط مدیر آژانس و معاونان او می‌توانند وظیفه ثبت، ویرایش یا حذف کنند'));

  app.route('POST', 'note', (ctx) => {
    const fault = noteBodyFault(ctx.body);
    if (fault) return refuse(400, fault);
    state.data.noteCount = (state.data.noteCount || 0) + 1;
    const { title, body, color, alarm } = ctx.body;
    const record = { _id: `note-${state.data.noteCount}`, user_ref: ctx.accountId, title, body, color, date: { alarm }, updated_at: Date.now() };
    notes().push(record);
    toOwnDevices(ctx, 'create', record);
    return noteAnswer(record);
  });

  app.prefix('PUT', 'note/', (ctx) => {
    const fault = noteBodyFault(ctx.body);
    if (fault) return refuse(400, fault);
    const record = noteOf(ctx);
    if (!record) return refuse(404, 'یادداشت مورد نظر یافت نشد');
    const { title, body, color, alarm } = ctx.body;
    Object.assign(record, { title, body, color, date: { alarm }, updated_at: Date.now() });
    toOwnDevices(ctx, 'edit', record);
    return noteAnswer(record);
  });

  app.prefix('DELETE', 'note/', (ctx) => {
    const record = noteOf(ctx);
    if (!record) return refuse(404, 'یادداشت مورد نظر یافت نشد');
    state.data.note = notes().filter((n) => n !== record);
    toOwnDevices(ctx, 'remove', record);
    return {};
  });

  app.route('POST', 'task', (ctx) => {
    const refusal = managersOnly(ctx);
    if (refusal) return refusal;
    const fault = taskBodyFault(ctx.body);
    if (fault) return refuse(400, fault);
    state.data.taskCount = (state.data.taskCount || 0) + 1;
    const { title, body, color, assigned_to: assignedTo } = ctx.body;
    const record = { _id: `task-${state.data.taskCount}`, user_ref: agencyOf(state, ctx.accountId), title, body, color,
      description: null, create: Date.now(), endDate: null, doneBy: null, assignedTo };
    tasks().push(record);
    toAgency(ctx, 'create', record);
    return taskAnswer(record);
  });

  app.route('PUT', 'task/done', (ctx) => {
    const body = ctx.body;
    if (!body || !isText(body.task_id)) return refuse(400, 'مقدار task_id نامعتبر است');
    if (!isText(body.description)) return refuse(400, 'مقدار description نامعتبر است');
    const record = taskOf(ctx, body.task_id);
    if (!record) return refuse(404, 'وظیفه مورد نظر یافت نشد');
    if (!isManager(ctx.accountId) && !(record.assignedTo || []).includes(ctx.accountId))
      return refuse(403, 'این وظیفه به شما واگذار نشده است');
    Object.assign(record, { doneBy: ctx.accountId, description: body.description, endDate: Date.now() });
    toAgency(ctx, 'done', record);
    return taskAnswer(record);
  });

  app.prefix('PUT', 'task/', (ctx) => {
    const refusal = managersOnly(ctx);
    if (refusal) return refusal;
    const fault = taskBodyFault(ctx.body);
    if (fault) return refuse(400, fault);
    const record = taskOf(ctx, idOfPath(ctx));
    if (!record) return refuse(404, 'وظیفه مورد نظر یافت نشد');
    const { title, body, color, assigned_to: assignedTo } = ctx.body;
    Object.assign(record, { title, body, color, assignedTo });
    toAgency(ctx, 'edit', record);
    return taskAnswer(record);
  });

  app.prefix('DELETE', 'task/', (ctx) => {
    const refusal = managersOnly(ctx);
    if (refusal) return refusal;
    const record = taskOf(ctx, idOfPath(ctx));
    if (!record) return refuse(404, 'وظیفه مورد نظر یافت نشد');
    state.data.task = tasks().filter((t) => t !== record);
    toAgency(ctx, 'remove', record);
    return {};
  });

  // The demo's own notes and tasks, dated from the moment the server starts.
  const dressDemo = () => {
    if (!Array.isArray(state.data.demo_changes)) return;
    const extra = demoNotesAndTasks({ now: Date.now() });
    for (const note of extra.note) if (!notes().some((n) => n._id === note._id)) notes().push(note);
    for (const task of extra.task) if (!tasks().some((t) => t._id === task._id)) tasks().push(task);
  };
  const reset = app.reset;
  app.reset = () => {
    reset();
    dressDemo();
  };
  dressDemo();
}

module.exports = { register };

'use strict';
// The "propertyNote" paths over data.property_activity, the note threads of the agency's
// files ({_id, file_ref, owner_ref, user_ref, message, create | created_at, type,
// media_links, replied_to}). POST makes a note of the caller on a file of the caller's
// agency; PUT and DELETE "propertyNote/<id>" (one percent-encoded segment) change or
// remove one. The answer is the note record, its "create" in milliseconds. Every change
// goes to the agency's other devices as "activity_notify": {type: create | edit, data:
// the record}, or {type: delete, data: [{_id, file_ref}]}, and into the sync journal.
//
// In the demo, the first file's thread also holds replies, a picture, a video and two
// voice notes (a WAV tone made here), with created_at in seconds as the first download
// sends them.

const path = require('path');
const { agencyOf, agencyAccounts, notifyAccounts } = require('../lib/notify');

const isText = (v) => typeof v === 'string';
const isTexts = (v) => Array.isArray(v) && v.every(isText);

// A mono 16-bit WAV of a sine tone, `seconds` long.
function toneWav(seconds, frequency) {
  const rate = 8000;
  const samples = Math.round(seconds * rate);
  const wav = Buffer.alloc(44 + samples * 2);
  wav.write('RIFF', 0);
  wav.writeUInt32LE(36 + samples * 2, 4);
  wav.write('WAVEfmt ', 8);
  wav.writeUInt32LE(16, 16);
  wav.writeUInt16LE(1, 20);
  wav.writeUInt16LE(1, 22);
  wav.writeUInt32LE(rate, 24);
  wav.writeUInt32LE(rate * 2, 28);
  wav.writeUInt16LE(2, 32);
  wav.writeUInt16LE(16, 34);
  wav.write('data', 36);
  wav.writeUInt32LE(samples * 2, 40);
  // Through a DataView: Buffer's checked write per sample cost a twentieth of the
  // server's start, which each test case pays.
  const view = new DataView(wav.buffer, wav.byteOffset, wav.length);
  for (let i = 0; i < samples; ++i) {
    const fade = Math.min(1, i / 400, (samples - i) / 400);
    view.setInt16(44 + i * 2, Math.round(Math.sin((2 * Math.PI * frequency * i) / rate) * 9000 * fade), true);
  }
  return wav;
}

const DEMO_MEDIA = {
  'demo/notes/voice-1.wav': () => toneWav(4, 440),
  'demo/notes/voice-2.wav': () => toneWav(7, 660),
};

// The demo thread of the first file, from two days before `now` on (seconds); its media
// are named by their keys under the media route, as the files' are (routes/property-demo.js).
function demoThread(file, agency, agent, now) {
  const at = Math.floor(now / 60000) * 60 - 2 * 24 * 3600;
  const note = (n, user, minutes, fields) => ({
    _id: `fn-demo-${n}`, file_ref: file, owner_ref: agency, user_ref: user, created_at: at + minutes * 60,
    type: 1, message: '', media_links: [], replied_to: null, ...fields,
  });
  return [
    note(1, agency, 0, { message: 'مالک برای بازدید فردا ساعت ۱۰ وقت داد.' }),
    note(2, agent, 3, { message: 'هماهنگ شد، من با مشتری می‌روم.', replied_to: 'fn-demo-1' }),
    note(3, agent, 25, { type: 3, message: 'نمای ساختمان از کوچه', media_links: ['demo/house-2.png'] }),
    note(4, agency, 27, { type: 2, media_links: ['demo/notes/voice-1.wav'] }),
    note(5, agent, 30, { type: 2, replied_to: 'fn-demo-4', media_links: ['demo/notes/voice-2.wav'] }),
    note(6, agency, 1440, { type: 4, message: 'فیلم داخل واحد', media_links: ['demo/notes/walk.mp4'] }),
    note(7, agent, 1445, { message: 'شماره مالک 09121234567 و سایت https://aftab.example/p/1001', replied_to: 'fn-demo-3' }),
  ];
}

function register(app) {
  const { state } = app;
  const notes = () => (state.data.property_activity = state.data.property_activity || []);
  const refuse = (status, message) => ({ status, body: app.envelope(status, message) });
  const journal = (id) => {
    state.data.journal = state.data.journal || [];
    state.data.journal.push({ kind: 'activity', id, at: Math.floor(Date.now() / 1000) });
  };
  const announce = (ctx, content) =>
    notifyAccounts(app, ctx, agencyAccounts(state, ctx.accountId), 'activity_notify', content);

  app.mediaContent = app.mediaContent || {};
  app.mediaFiles = app.mediaFiles || {};
  for (const [name, make] of Object.entries(DEMO_MEDIA)) app.mediaContent[name] = make();
  app.mediaFiles['demo/notes/walk.mp4'] = path.join(__dirname, '..', 'demo', 'media', 'walk.mp4');

  const dressDemo = () => {
    const { data } = state;
    if (!Array.isArray(data.demo_changes) || !Array.isArray(data.property) || !data.property.length) return;
    const agency = data.property[0].user_ref;
    const agent = ((data.agent || [])[0] || {}).agent_ref;
    if (!agency || !agent || notes().some((n) => n._id === 'fn-demo-1')) return;
    notes().push(...demoThread(data.property[0]._id, agency, agent._id, Date.now()));
  };
  const reset = app.reset;
  app.reset = () => {
    reset();
    dressDemo();
  };
  dressDemo();

  // The body of a create or an update, or the reason it is refused.
  function bodyError(body) {
    if (!body || typeof body !== 'object') return 'درخواست نامعتبر است';
    if (!Number.isInteger(body.property_type)) return 'مقدار property_type نامعتبر است';
    if (!isText(body.property_id)) return 'مقدار property_id نامعتبر است';
    if (![1, 2, 3, 4].includes(body.type)) return 'مقدار type نامعتبر است';
    if (!isText(body.message)) return 'مقدار message نامعتبر است';
    if (!isTexts(body.media_links)) return 'مقدار media_links نامعتبر است';
    if (body.replied_to !== null && body.replied_to !== undefined && !isText(body.replied_to)) return 'مقدار replied_to نامعتبر است';
    return null;
  }

  // The caller's agency's note named by the rest of the path, or a refusal.
  function noteOfPath(ctx) {
    let id;
    try {
      id = decodeURIComponent(ctx.rest);
    } catch (_) {
      return { refusal: refuse(400, 'شناسه یادداشت نامعتبر است') };
    }
    const agency = agencyOf(state, ctx.accountId);
    const record = notes().find((n) => n._id === id && (n.owner_ref || agency) === agency);
    return record ? { record } : { refusal: refuse(404, 'یادداشت مورد نظر یافت نشد') };
  }

  const fileOf = (ctx, id) => {
    const agency = agencyOf(state, ctx.accountId);
    return (state.data.property || []).find((f) => f._id === id && (f.user_ref || agency) === agency);
  };

  app.route('POST', 'propertyNote', (ctx) => {
    const error = bodyError(ctx.body);
    if (error) return refuse(400, error);
    const body = ctx.body;
    if (!fileOf(ctx, body.property_id)) return refuse(404, 'فایل مورد نظر یافت نشد');
    state.data.fileNoteCount = (state.data.fileNoteCount || 0) + 1;
    const record = {
      _id: `fn-${state.data.fileNoteCount}`,
      file_ref: body.property_id,
      owner_ref: agencyOf(state, ctx.accountId),
      user_ref: ctx.accountId,
      message: body.message,
      create: Date.now(),
      type: body.type,
      media_links: body.media_links,
      replied_to: body.replied_to === undefined ? null : body.replied_to,
    };
    notes().push(record);
    journal(record._id);
    announce(ctx, { type: 'create', data: record });
    return record;
  });

  app.prefix('PUT', 'propertyNote/', (ctx) => {
    const error = bodyError(ctx.body);
    if (error) return refuse(400, error);
    const { record, refusal } = noteOfPath(ctx);
    if (refusal) return refusal;
    const body = ctx.body;
    record.message = body.message;
    record.type = body.type;
    Object.defineProperty(record, 'media_links', { value: body.media_links, enumerable: true, writable: true, configurable: true });
    record.replied_to = body.replied_to === undefined ? null : body.replied_to;
    journal(record._id);
    announce(ctx, { type: 'edit', data: record });
    return record;
  });

  app.prefix('DELETE', 'propertyNote/', (ctx) => {
    const { record, refusal } = noteOfPath(ctx);
    if (refusal) return refusal;
    state.data.property_activity = notes().filter((n) => n !== record);
    journal(record._id);
    announce(ctx, { type: 'delete', data: [{ _id: record._id, file_ref: record.file_ref }] });
    return {};
  });
}

module.exports = { register, toneWav };

'use strict';
// The "conversation" paths over data.conversation ({_id, members_count, server, admins,
// description, type, image, name, members?, seen?: {<account id>: ms}}) and
// data.conversation_message ({_id, conversation_ref, user_ref, type, seen_count,
// media_links, message, create}):
//
//   GET    conversation                         the caller's conversations, each with its
//                                               newest message as last_message and, as count,
//                                               the messages after the caller's last "seen"
//   GET    conversation/message/<id>            the conversation's messages, oldest first
//   POST   conversation/message/<id>            {type, message, media_links}: a new message,
//                                               seen by its poster
//   PUT    conversation/message/edit/<id>       {type, message, media_links}: the message changed
//   DELETE conversation/message/delete/<id>     the message goes
//   POST   conversation/seen/<id>               {timestamp}: recorded as the caller's "seen"
//
// Ids are percent-encoded single segments; GET and DELETE ignore their body ("{}"). A
// conversation without "members" is open to everyone; only its "admins" may post, edit
// and delete (403 otherwise). The demo holds three conversations of the demo agency.

const isText = (v) => typeof v === 'string';
const isTexts = (v) => Array.isArray(v) && v.every(isText);

// The demo conversations, from three days before `now` on. Their media are named by
// their keys under the media route, as the files' are (routes/property-demo.js).
function demoConversations(manager, agents, now) {
  const minute = 60 * 1000;
  const at = Math.floor(now / minute) * minute - 3 * 24 * 60 * minute;
  const message = (n, conversation, minutes, fields) => ({
    _id: `cm-demo-${n}`, conversation_ref: conversation, user_ref: manager, type: 1, seen_count: 2,
    media_links: [], message: '', create: at + minutes * minute, ...fields,
  });
  const everyone = [manager, ...agents];
  return {
    conversations: [
      {
        _id: 'conv-demo-1', members_count: 1250, server: true, admins: [manager], description: 'اطلاع‌رسانی دفتر',
        type: 1, image: 'demo/manager.webp', name: 'اطلاعیه های دفتر آفتاب', members: everyone,
        seen: { [manager]: at + 30 * minute },
      },
      {
        _id: 'conv-demo-2', members_count: 3400, server: true, admins: ['acc-union-1'], description: 'کانال اتحادیه',
        type: 1, image: null, name: 'اتحادیه مشاوران املاک', members: everyone, seen: {},
      },
      {
        _id: 'conv-demo-3', members_count: 3, server: false, admins: [manager], description: 'گروه فروش',
        type: 2, image: null, name: 'تیم فروش', members: everyone, seen: { [manager]: at + 2 * 24 * 60 * minute },
      },
    ],
    messages: [
      message(1, 'conv-demo-1', 0, { message: 'جلسه هفتگی دفتر شنبه ساعت ۹ صبح برگزار می‌شود.' }),
      message(2, 'conv-demo-1', 20, { type: 3, message: 'نمای آپارتمان جدید نیاوران', media_links: ['demo/house-1.png'] }),
      message(3, 'conv-demo-1', 25, { type: 2, media_links: ['demo/notes/voice-1.wav'] }),
      message(4, 'conv-demo-1', 40, { type: 5, message: 'نوع ناشناخته' }),
      message(5, 'conv-demo-1', 24 * 60, { type: 4, message: 'بازدید ویدئویی', media_links: ['demo/notes/walk.mp4'] }),
      message(6, 'conv-demo-1', 24 * 60 + 5, { message: 'فایل #1001# را ببینید: https://aftab-amlak.ir' }),
      message(7, 'conv-demo-2', 0, { user_ref: 'acc-union-1', message: 'تمدید پروانه کسب تا پایان ماه مهلت دارد.' }),
      message(8, 'conv-demo-2', 60, { user_ref: 'acc-union-1', type: 3, message: 'جدول تعرفه ها', media_links: ['demo/house-3.png'] }),
      message(9, 'conv-demo-3', 0, { message: 'هدف فروش این ماه ده واحد است.' }),
    ],
  };
}

function register(app) {
  const { state } = app;
  const conversations = () => (state.data.conversation = state.data.conversation || []);
  const messages = () => (state.data.conversation_message = state.data.conversation_message || []);
  const refuse = (status, message) => ({ status, body: app.envelope(status, message) });

  const dressDemo = () => {
    const { data } = state;
    if (!Array.isArray(data.demo_changes) || conversations().some((c) => c._id === 'conv-demo-1')) return;
    const manager = (state.accounts.find((a) => !a.parent_ref && a.agency_name) || {})._id;
    if (!manager) return;
    const agents = state.accounts.filter((a) => a.parent_ref === manager).map((a) => a._id);
    const demo = demoConversations(manager, agents, Date.now());
    conversations().push(...demo.conversations);
    messages().push(...demo.messages);
  };
  const reset = app.reset;
  app.reset = () => {
    reset();
    dressDemo();
  };
  dressDemo();

  const decoded = (rest) => {
    try {
      const id = decodeURIComponent(rest);
      return id && !id.includes('/') ? id : null;
    } catch (_) {
      return null;
    }
  };
  const opensTo = (conversation, accountId) =>
    !Array.isArray(conversation.members) || conversation.members.includes(accountId);
  const conversationOf = (ctx, rest) => {
    const id = decoded(rest);
    const found = id && conversations().find((c) => c._id === id && opensTo(c, ctx.accountId));
    return found ? { found } : { refusal: refuse(404, 'گفتگوی مورد نظر یافت نشد') };
  };
  const isAdmin = (conversation, accountId) =>
    Array.isArray(conversation.admins) && conversation.admins.includes(accountId);
  const notAdmin = () => refuse(403, 'شما اجازه ارسال و ویرایش پیام در این گفتگو را ندارید');
  // The message of the path in a conversation the caller administers, or a refusal.
  const ownMessageOf = (ctx) => {
    const id = decoded(ctx.rest);
    const found = id && messages().find((m) => m._id === id);
    const conversation = found && conversations().find((c) => c._id === found.conversation_ref);
    if (!found || !conversation || !opensTo(conversation, ctx.accountId)) return { refusal: refuse(404, 'پیام مورد نظر یافت نشد') };
    if (!isAdmin(conversation, ctx.accountId)) return { refusal: notAdmin() };
    return { found };
  };
  const bodyError = (body) => {
    if (!body || typeof body !== 'object') return 'درخواست نامعتبر است';
    if (!Number.isInteger(body.type)) return 'مقدار type نامعتبر است';
    if (!isText(body.message)) return 'مقدار message نامعتبر است';
    if (!isTexts(body.media_links)) return 'مقدار media_links نامعتبر است';
    return null;
  };
  const of = (conversation) => messages().filter((m) => m.conversation_ref === conversation._id)
    .sort((a, b) => a.create - b.create);

  // The messages of the conversation after the caller's last "seen".
  const unreadOf = (conversation, accountId) => {
    const seen = (conversation.seen || {})[accountId] || 0;
    return of(conversation).filter((m) => m.create > seen).length;
  };
  // The home badge: the unread messages of every conversation open to the caller.
  app.unreadConversationMessages = (accountId) => conversations().filter((c) => opensTo(c, accountId))
    .reduce((sum, c) => sum + unreadOf(c, accountId), 0);

  app.route('GET', 'conversation', (ctx) => conversations().filter((c) => opensTo(c, ctx.accountId)).map((c) => {
    const list = of(c);
    return {
      _id: c._id, members_count: c.members_count, count: unreadOf(c, ctx.accountId),
      server: c.server, admins: c.admins, description: c.description,
      last_message: list.length ? list[list.length - 1] : null, type: c.type, image: c.image, name: c.name,
    };
  }));

  app.prefix('GET', 'conversation/message/', (ctx) => {
    const { found, refusal } = conversationOf(ctx, ctx.rest);
    return refusal || of(found);
  });

  app.prefix('POST', 'conversation/message/', (ctx) => {
    const { found, refusal } = conversationOf(ctx, ctx.rest);
    if (refusal) return refusal;
    if (!isAdmin(found, ctx.accountId)) return notAdmin();
    const error = bodyError(ctx.body);
    if (error) return refuse(400, error);
    state.data.conversationMessageCount = (state.data.conversationMessageCount || 0) + 1;
    const record = {
      _id: `cm-${state.data.conversationMessageCount}`, conversation_ref: found._id, user_ref: ctx.accountId,
      type: ctx.body.type, seen_count: 0, media_links: ctx.body.media_links, message: ctx.body.message, create: Date.now(),
    };
    messages().push(record);
    // The poster has seen the conversation up to his own message: it is no unread one of his.
    const seen = (found.seen || {})[ctx.accountId] || 0;
    if (seen < record.create) found.seen = { ...(found.seen || {}), [ctx.accountId]: record.create };
    return record;
  });

  app.prefix('PUT', 'conversation/message/edit/', (ctx) => {
    const { found, refusal } = ownMessageOf(ctx);
    if (refusal) return refusal;
    const error = bodyError(ctx.body);
    if (error) return refuse(400, error);
    found.type = ctx.body.type;
    found.message = ctx.body.message;
    Object.defineProperty(found, 'media_links', { value: ctx.body.media_links, enumerable: true, writable: true, configurable: true });
    return found;
  });

  app.prefix('DELETE', 'conversation/message/delete/', (ctx) => {
    const { found, refusal } = ownMessageOf(ctx);
    if (refusal) return refusal;
    state.data.conversation_message = messages().filter((m) => m !== found);
    return {};
  });

  app.prefix('POST', 'conversation/seen/', (ctx) => {
    const { found, refusal } = conversationOf(ctx, ctx.rest);
    if (refusal) return refusal;
    const timestamp = (ctx.body || {}).timestamp;
    if (!Number.isInteger(timestamp)) return refuse(400, 'مقدار timestamp نامعتبر است');
    found.seen = { ...(found.seen || {}), [ctx.accountId]: timestamp };
    return {};
  });
}

module.exports = { register };

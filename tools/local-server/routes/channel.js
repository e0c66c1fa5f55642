'use strict';
// The account's public channel, one per account, kept in data.channel[<account id>] as
// {user_ref, _id, title, image, link, description, permission, agents}:
//
//   GET    channel/                     the caller's channel, or null
//   POST   channel                      {title, description, image, link}: a new channel
//   PUT    channel/edit/<id>            {title, description, image, link}: the channel changed
//   GET    channel/link_validator/<l>   {valid}: false for fewer than 4 characters, a "/",
//                                       or a link another account's channel holds
//   PUT    channel/setting/<id>         {permission, agents}: the channel's options
//   DELETE channel/remove/<id>          the channel goes, and the account's published
//                                       files (status.ad 1) become unpublished (0)
//
// Ids and links are percent-encoded single segments; a relative "image" is answered as
// an address of this server. A wrong body answers 400, a channel the caller does not
// own 404.

const isText = (v) => typeof v === 'string';
const isTexts = (v) => Array.isArray(v) && v.every(isText);

function register(app) {
  const { state } = app;
  const channels = () => (state.data.channel = state.data.channel || {});
  const refuse = (status, message) => ({ status, body: app.envelope(status, message) });
  const segment = (rest) => {
    try {
      const text = decodeURIComponent(rest);
      return text.includes('/') ? null : text;
    } catch (_) {
      return null;
    }
  };
  // A relative picture (the demo's) is served by this server under /media/.
  const record = (c, ctx) => ({
    user_ref: c.user_ref, _id: c._id, title: c.title,
    image: isText(c.image) && c.image && !/^[a-z]+:/i.test(c.image) ? `http://${ctx.req.headers.host}/media/${c.image}` : c.image,
    link: c.link,
    description: c.description, permission: c.permission, agents: c.agents,
  });
  const linkIsFree = (link, accountId) => isText(link) && link.length >= 4 && !link.includes('/')
    && !Object.entries(channels()).some(([owner, c]) => c && owner !== accountId && c.link === link);
  const ownChannel = (ctx) => {
    const id = segment(ctx.rest);
    const found = channels()[ctx.accountId];
    return found && id && found._id === id ? found : null;
  };
  const detailsError = (body, accountId) => {
    if (!body || typeof body !== 'object') return 'درخواست نامعتبر است';
    if (!isText(body.title) || !body.title.trim()) return 'عنوان کانال نامعتبر است';
    if (!isText(body.description) || !isText(body.image)) return 'درخواست نامعتبر است';
    if (!linkIsFree(body.link, accountId)) return 'لینک وارد شده نامعتبر است.';
    return null;
  };

  app.route('GET', 'channel/', (ctx) => {
    const found = channels()[ctx.accountId];
    return found ? record(found, ctx) : null;
  });

  app.route('POST', 'channel', (ctx) => {
    if (channels()[ctx.accountId]) return refuse(400, 'شما قبلا کانال ساخته اید');
    const error = detailsError(ctx.body, ctx.accountId);
    if (error) return refuse(400, error);
    state.data.channelCount = (state.data.channelCount || 0) + 1;
    const { title, description, image, link } = ctx.body;
    const made = {
      user_ref: ctx.accountId, _id: `ch-new-${state.data.channelCount}`, title, image, link, description,
      permission: 0, agents: [],
    };
    channels()[ctx.accountId] = made;
    return record(made, ctx);
  });

  app.prefix('PUT', 'channel/edit/', (ctx) => {
    const found = ownChannel(ctx);
    if (!found) return refuse(404, 'کانال مورد نظر یافت نشد');
    const error = detailsError(ctx.body, ctx.accountId);
    if (error) return refuse(400, error);
    Object.assign(found, {
      title: ctx.body.title, description: ctx.body.description, image: ctx.body.image, link: ctx.body.link,
    });
    return record(found, ctx);
  });

  app.prefix('GET', 'channel/link_validator/', (ctx) => {
    const link = segment(ctx.rest);
    return { valid: link !== null && linkIsFree(link, ctx.accountId) };
  });

  app.prefix('PUT', 'channel/setting/', (ctx) => {
    const found = ownChannel(ctx);
    if (!found) return refuse(404, 'کانال مورد نظر یافت نشد');
    const body = ctx.body || {};
    if (!Number.isInteger(body.permission) || body.permission < 0 || !isTexts(body.agents)) {
      return refuse(400, 'درخواست نامعتبر است');
    }
    found.permission = body.permission;
    found.agents = [...body.agents];
    return record(found, ctx);
  });

  app.prefix('DELETE', 'channel/remove/', (ctx) => {
    const found = ownChannel(ctx);
    if (!found) return refuse(404, 'کانال مورد نظر یافت نشد');
    delete channels()[ctx.accountId];
    for (const file of state.data.property || []) {
      if ((file.user_ref || ctx.accountId) === ctx.accountId && file.status && file.status.ad === 1) {
        file.status = { ...file.status, ad: 0 };
      }
    }
    return {};
  });
}

module.exports = { register };

'use strict';
// The SMS panel over data.sms_provider ([{id, type, name}]: "tokenBased" for a provider
// reached with an API key, anything else for one with a user name and a password) and
// data.sms_panel, one document per account:
//   {_id, user_ref, config: [{provider, token | username, password, sender, updatedAt}],
//    template: [{id, subject, content, type}]}
// An account without a document gets one on its first call, holding a copy of
// data.sms_default_template (the server's default templates, types below 10).
//
//   GET    sms-provider                       the provider list
//   GET    sms-provider/config                the caller's document
//   POST   sms-provider/config                {provider, token, sender} or {provider, username,
//                                             password, sender}: the provider's settings, updatedAt now
//   POST   sms-provider/config/template       {subject, content, type}: a new template
//   PUT    sms-provider/config/template/<id>  {subject, content, type}
//   DELETE sms-provider/config/template/<id>
//   POST   sms-provider/send                  {provider, to: [texts], message}
//
// Every answer but the provider list is the whole document after the call. An unknown
// template id answers 404; a send through provider -1, or through a provider without
// settings, answers 400 with a Persian message. The request log keeps every body, as
// for any path; sent messages are also kept in data.sms_sent for a look afterwards.

const isText = (v) => typeof v === 'string';
const isInteger = (v) => Number.isInteger(v);

function register(app) {
  const { state } = app;
  const providers = () => (state.data.sms_provider = state.data.sms_provider || []);
  const panels = () => (state.data.sms_panel = state.data.sms_panel || []);
  const refuse = (status, message) => ({ status, body: app.envelope(status, message) });

  function panelOf(ctx) {
    let panel = panels().find((p) => p.user_ref === ctx.accountId);
    if (!panel) {
      state.data.smsPanelCount = (state.data.smsPanelCount || 0) + 1;
      panel = {
        _id: `sms-panel-${state.data.smsPanelCount}`,
        user_ref: ctx.accountId,
        config: [],
        template: (state.data.sms_default_template || []).map((t) => ({ ...t })),
      };
      panels().push(panel);
    }
    return panel;
  }
  const templates = (panel) => (panel.template = Array.isArray(panel.template) ? panel.template : []);
  const configs = (panel) => (panel.config = Array.isArray(panel.config) ? panel.config : []);

  // The template named by the rest of the path (one percent-encoded segment), or a refusal.
  function templateOfPath(ctx, panel) {
    let id;
    try {
      id = decodeURIComponent(ctx.rest);
    } catch (_) {
      return { refusal: refuse(400, 'شناسه قالب نامعتبر است') };
    }
    const record = templates(panel).find((t) => t.id === id);
    return record ? { record } : { refusal: refuse(404, 'قالب مورد نظر یافت نشد') };
  }
  const validTemplate = (body) => body && isText(body.subject) && isText(body.content) && isInteger(body.type);

  app.route('GET', 'sms-provider', () => providers());

  app.route('GET', 'sms-provider/config', (ctx) => panelOf(ctx));

  app.route('POST', 'sms-provider/config', (ctx) => {
    const body = ctx.body || {};
    if (!isInteger(body.provider)) return refuse(400, 'مقدار provider نامعتبر است');
    const provider = providers().find((p) => p.id === body.provider);
    if (!provider) return refuse(404, 'سامانه پیامکی مورد نظر یافت نشد');
    if (!isText(body.sender)) return refuse(400, 'مقدار sender نامعتبر است');
    const tokenBased = provider.type === 'tokenBased';
    if (tokenBased && !isText(body.token)) return refuse(400, 'مقدار token نامعتبر است');
    if (!tokenBased && (!isText(body.username) || !isText(body.password))) return refuse(400, 'نام کاربری یا رمز عبور نامعتبر است');
    const panel = panelOf(ctx);
    const config = tokenBased
      ? { provider: provider.id, token: body.token, sender: body.sender, updatedAt: Date.now() }
      : { provider: provider.id, username: body.username, password: body.password, sender: body.sender, updatedAt: Date.now() };
    // Two saves within one millisecond still order as they came.
    const newest = configs(panel).reduce((m, c) => Math.max(m, Number(c.updatedAt) || 0), 0);
    if (config.updatedAt <= newest) config.updatedAt = newest + 1;
    const at = configs(panel).findIndex((c) => c.provider === provider.id);
    if (at >= 0) panel.config[at] = config;
    else panel.config.push(config);
    return panel;
  });

  app.route('POST', 'sms-provider/config/template', (ctx) => {
    if (!validTemplate(ctx.body)) return refuse(400, 'قالب نامعتبر است');
    const panel = panelOf(ctx);
    state.data.smsTemplateCount = (state.data.smsTemplateCount || 0) + 1;
    templates(panel).push({ id: `sms-template-${state.data.smsTemplateCount}`, subject: ctx.body.subject,
      content: ctx.body.content, type: ctx.body.type });
    return panel;
  });

  app.prefix('PUT', 'sms-provider/config/template/', (ctx) => {
    if (!validTemplate(ctx.body)) return refuse(400, 'قالب نامعتبر است');
    const panel = panelOf(ctx);
    const { record, refusal } = templateOfPath(ctx, panel);
    if (refusal) return refusal;
    record.subject = ctx.body.subject;
    record.content = ctx.body.content;
    record.type = ctx.body.type;
    return panel;
  });

  app.prefix('DELETE', 'sms-provider/config/template/', (ctx) => {
    const panel = panelOf(ctx);
    const { record, refusal } = templateOfPath(ctx, panel);
    if (refusal) return refusal;
    panel.template = templates(panel).filter((t) => t !== record);
    return panel;
  });

  app.route('POST', 'sms-provider/send', (ctx) => {
    const body = ctx.body || {};
    const panel = panelOf(ctx);
    if (!isInteger(body.provider) || body.provider === -1) return refuse(400, 'لطفا ابتدا تنظیمات پنل پیامکی را انجام دهید.');
    if (!configs(panel).some((c) => c.provider === body.provider)) {
      return refuse(400, 'برای این سامانه پیامکی تنظیماتی ثبت نشده است.');
    }
    if (!Array.isArray(body.to) || body.to.length === 0 || !body.to.every(isText)) return refuse(400, 'شماره ای برای ارسال وارد نشده است.');
    if (!isText(body.message) || body.message === '') return refuse(400, 'متن پیامک خالی است.');
    state.data.sms_sent = state.data.sms_sent || [];
    state.data.sms_sent.push({ user_ref: ctx.accountId, provider: body.provider, to: body.to, message: body.message, date: Date.now() });
    return panel;
  });
}

module.exports = { register };

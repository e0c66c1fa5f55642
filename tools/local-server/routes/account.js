'use strict';
// The signed-in person's own account: the profile (PUT "account", API version 2), the
// e-mail confirmation, the picture, the settings and the national-code check. The demo's default
// profile picture is served as /media/profile.webp.
//
// state.nationalCodes maps a mobile number to the national code that belongs to it.

const path = require('path');
const { accountRecord } = require('../lib/accounts');

const PROFILE_KEYS = ['name_family', 'business_name', 'union_code', 'desc'];
const INFO_KEYS = ['site', 'address', 'phone_1', 'phone_2', 'mobile_1', 'mobile_2', 'telegram', 'instagram'];

function register(app) {
  const { state } = app;
  const refuse = (status, message) => ({ status, body: app.envelope(status, message) });

  // The row a token stands for is an agency membership for an agent: the person behind
  // it owns the profile.
  function personOf(ctx) {
    const row = state.accounts.find((a) => a._id === ctx.accountId);
    if (!row) return null;
    return (row.person_ref && state.accounts.find((a) => a._id === row.person_ref)) || row;
  }

  app.mediaFiles = app.mediaFiles || {};
  for (const name of ['profile.webp', 'demo/manager.webp']) {
    app.mediaFiles[name] = path.join(__dirname, '..', 'demo', 'media', path.basename(name));
  }

  app.route('PUT', 'account', (ctx) => {
    if (ctx.version !== 2) return refuse(400, 'نسخه درخواست پشتیبانی نمی شود');
    const person = personOf(ctx);
    if (!person) return refuse(404, 'حساب یافت نشد');
    const body = ctx.body || {};
    for (const key of PROFILE_KEYS) if (key in body) person[key] = body[key];
    if ('city_id' in body) person.city_ref = body.city_id;
    if (body.map) person.map = { lat: body.map.lat, lng: body.map.lng };
    if (body.info) {
      // E-mail and WhatsApp are not the profile's: what is stored of them stays.
      const info = { ...(person.info || {}) };
      for (const key of INFO_KEYS) if (key in body.info) info[key] = body.info[key];
      person.info = info;
    }
    return accountRecord(app, person);
  });

  app.route('PUT', 'account/verify_email', (ctx) => {
    const person = personOf(ctx);
    const email = ctx.body && ctx.body.email;
    if (!person) return refuse(404, 'حساب یافت نشد');
    if (typeof email !== 'string' || !email.includes('@')) return refuse(400, 'ایمیل وارد شده معتبر نیست');
    person.info = { ...(person.info || {}), email };
    person.email_verified = 1;
    return accountRecord(app, person);
  });

  const setPicture = (ctx, image) => {
    const person = personOf(ctx);
    if (!person) return refuse(404, 'حساب یافت نشد');
    person.profile_image = image;
    return { profile_image: image };
  };
  app.route('PUT', 'account/profile', (ctx) => {
    const image = ctx.body && ctx.body.image;
    if (typeof image !== 'string' || !image) return refuse(400, 'تصویر معتبر نیست');
    return setPicture(ctx, image);
  });
  app.route('DELETE', 'account/profile', (ctx) => setPicture(ctx, null));

  // The person's settings ({setting: {key, value}}), sent back in the account record's
  // "setting" under their key; "form" holds the form options hidden, as JSON text.
  app.route('PUT', 'account/setting', (ctx) => {
    const person = personOf(ctx);
    if (!person) return refuse(404, 'حساب یافت نشد');
    const setting = ctx.body && ctx.body.setting;
    if (!setting || typeof setting.key !== 'string' || typeof setting.value !== 'string') {
      return refuse(400, 'تنظیمات نامعتبر است');
    }
    if (setting.key === 'form') {
      try {
        if (!Array.isArray(JSON.parse(setting.value))) throw new Error('not a list');
      } catch (_) {
        return refuse(400, 'تنظیمات نامعتبر است');
      }
    }
    person.setting = { ...(person.setting || {}), [setting.key]: setting.value };
    return { setting: person.setting };
  });

  app.route('PUT', 'jibit/set_national_code', (ctx) => {
    const { national_code: code, mobile } = ctx.body || {};
    const person = personOf(ctx);
    if (!person) return refuse(404, 'حساب یافت نشد');
    const known = (state.nationalCodes || {})[mobile];
    const match = known !== undefined && String(code) === String(known) && mobile === person.mobile;
    if (match) person.national_code = code;
    return { match };
  });
}

module.exports = { register };

'use strict';
// The "friend" paths: each account's colleagues, other users of the system to whom it
// sends files. data.friend holds the links {user_ref: the account, friend_ref: the
// colleague}, in the order they were made; the users are the server's accounts and a
// few users of other agencies that cannot sign in here.
//
// Without data.friend every main account starts with the demo colleagues, so that the
// demo's send page has a list; tests seed data.friend (an empty list for none).

const demoUsers = [
  { _id: 'usr-colleague-1', mobile: '09121230001', name_family: 'حسین مرادی', profile_image: '', date: { create: 1690000000000 } },
  { _id: 'usr-colleague-2', mobile: '09121230002', name_family: 'مریم صادقی', profile_image: '', date: { create: 1691000000000 } },
  { _id: 'usr-colleague-3', mobile: '09121230003', name_family: 'امیر حسینی', profile_image: '', date: { create: 1692000000000 } },
  { _id: 'usr-colleague-4', mobile: '09121230004', name_family: 'زهرا جعفری', profile_image: '', date: { create: 1693000000000 } },
  { _id: 'usr-colleague-5', mobile: '09121230005', name_family: 'رضا کاظمی', profile_image: '', date: { create: 1694000000000 } },
];
const demoColleagues = ['usr-colleague-1', 'usr-colleague-2', 'usr-colleague-3'];

function register(app) {
  const { state } = app;
  const refuse = (status, message) => ({ status, body: app.envelope(status, message) });

  const links = () => {
    if (!Array.isArray(state.data.friend)) {
      state.data.friend = [];
      for (const account of state.accounts.filter((a) => !a.parent_ref && !a.person_ref)) {
        for (const id of demoColleagues) state.data.friend.push({ user_ref: account._id, friend_ref: id });
      }
    }
    return state.data.friend;
  };
  const users = () => state.accounts.concat(demoUsers.filter((u) => !state.accounts.some((a) => a._id === u._id)));
  const userById = (id) => users().find((u) => u._id === id);
  const card = (user) => ({
    _id: user._id,
    name_family: user.name_family || '',
    mobile: user.mobile || '',
    profile_image: user.profile_image || '',
  });

  app.route('GET', 'friend', (ctx) => links()
    .filter((l) => l.user_ref === ctx.accountId)
    .map((l) => userById(l.friend_ref))
    .filter(Boolean)
    .map(card));

  app.route('POST', 'friend', (ctx) => {
    const id = ctx.body && ctx.body.friend_id;
    if (typeof id !== 'string' || !id) return refuse(400, 'مقدار friend_id نامعتبر است');
    const user = userById(id);
    if (!user) return refuse(404, 'کاربر مورد نظر یافت نشد');
    if (id === ctx.accountId) return refuse(400, 'امکان افزودن خودتان وجود ندارد');
    if (links().some((l) => l.user_ref === ctx.accountId && l.friend_ref === id)) {
      return refuse(400, 'این کاربر در حال حاضر در لیست شما وجود دارد');
    }
    links().push({ user_ref: ctx.accountId, friend_ref: id });
    return card(user);
  });

  app.prefix('DELETE', 'friend/', (ctx) => {
    let id;
    try {
      id = decodeURIComponent(ctx.rest);
    } catch (_) {
      return refuse(400, 'شناسه کاربر نامعتبر است');
    }
    const at = links().findIndex((l) => l.user_ref === ctx.accountId && l.friend_ref === id);
    if (at < 0) return refuse(404, 'کاربر مورد نظر در لیست شما نیست');
    links().splice(at, 1);
    return {};
  });

  app.route('GET', 'friend/search', (ctx) => {
    const mobile = ctx.query.mobile;
    if (typeof mobile !== 'string' || !/^09[0-9]{9}$/.test(mobile)) return refuse(400, 'شماره همراه نامعتبر است');
    // A person may hold several accounts of one number: the first one found answers.
    const user = users().find((u) => u.mobile === mobile);
    if (!user) return refuse(404, 'کاربری با این شماره یافت نشد');
    return { ...card(user), date: { create: (user.date && user.date.create) || 0 } };
  });
}

// The agency paths add these users by mobile too.
module.exports = { register, demoUsers };

'use strict';
// A made-up agency's whole data set, in the record shapes of the "initial/..." paths:
// agents, notes, tasks, contacts, districts, hashtags, binders, wardrobes, property
// files, their seen lists and their note threads. The same arguments always give the
// same data, so the demo file and the benchmark's server agree.
//
//   node lib/agency-data.js 3000 > demo/03-agency-data.json

// A small linear congruential generator: repeatable without a package.
function random(seed) {
  let s = seed >>> 0;
  return () => {
    s = (Math.imul(s, 1664525) + 1013904223) >>> 0;
    return s / 4294967296;
  };
}

const firstNames = ['محمد', 'علی', 'حسین', 'رضا', 'مهدی', 'فاطمه', 'زهرا', 'مریم', 'سارا', 'نرگس', 'امیر', 'حمید', 'لیلا', 'شیرین', 'کاوه', 'بهاره'];
const familyNames = ['احمدی', 'محمدی', 'حسینی', 'رضایی', 'کریمی', 'موسوی', 'جعفری', 'صادقی', 'رحیمی', 'نوری', 'کاظمی', 'قاسمی', 'طاهری', 'یزدانی', 'شریفی', 'فراهانی'];
const districts = ['ونک', 'پونک', 'سعادت‌آباد', 'نیاوران', 'تجریش', 'جردن', 'یوسف‌آباد', 'شهرک غرب', 'پاسداران', 'نارمک', 'تهرانپارس', 'جنت‌آباد', 'ستارخان', 'صادقیه', 'اکباتان', 'امیرآباد', 'گیشا', 'زعفرانیه', 'الهیه', 'ولنجک'];
const hashtags = ['فوری', 'نوساز', 'بازسازی_شده', 'سند_تک_برگ', 'معاوضه', 'مشتری_جدی', 'زیر_قیمت', 'نورگیر', 'ویو_ابدی', 'قابل_مذاکره'];
const streets = ['خیابان ولیعصر', 'خیابان شریعتی', 'بلوار کشاورز', 'خیابان مطهری', 'بلوار فردوس', 'خیابان آزادی', 'خیابان انقلاب', 'بلوار میرداماد'];
const colors = ['#E57373', '#64B5F6', '#81C784', '#FFD54F', '#BA68C8'];

const pick = (rnd, list) => list[Math.floor(rnd() * list.length)];
const between = (rnd, low, high) => low + Math.floor(rnd() * (high - low + 1));
const id = (kind, n) => `${kind}-${String(n).padStart(6, '0')}`;
const personName = (rnd) => `${pick(rnd, firstNames)} ${pick(rnd, familyNames)}`;
const mobile = (rnd) => `0912${String(between(rnd, 0, 9999999)).padStart(7, '0')}`;

// The demo's agents by the names their accounts have (demo/02-accounts.json), so that
// one account reads alike wherever it is shown.
const AGENT_NAMES = { 'acc-agent-1': 'سارا کریمی', 'acc-agent-2': 'علی نوری' };
// The drawn name stays drawn for a named agent too, so that the draws after it stay as they were.
const agentName = (agentId, drawn) => AGENT_NAMES[agentId] || drawn;

// The options of the form structure's cards (startup/database.js) that a file ticks:
// the features and the document of a building, the use of a piece of land. Drawn from
// a generator of their own, so that the rest of the data stays as it was.
const LAND = new Set([53, 60, 61, 62]);
const FEATURE_SHARES = [[701, 0.6], [702, 0.65], [703, 0.45], [704, 0.4], [705, 0.08], [706, 0.06]];
function tickOptions(record, i) {
  const rnd = random(i * 104729 + 7);
  if (LAND.has(record.type)) {
    record.usage = [pick(rnd, [901, 901, 902, 903])];
    return;
  }
  record.feature = FEATURE_SHARES.filter(([, share]) => rnd() < share).map(([key]) => key);
  record.document = [pick(rnd, [801, 801, 801, 802, 803])];
  // A parking space and a storeroom carry the inputs their options open in the form.
  if (record.feature.includes(702)) record.info.num_parking = between(rnd, 1, 2);
  if (record.feature.includes(703)) record.info.warehouse = between(rnd, 4, 12);
}

// files: the number of property files; agency: the main account; agents: its agents' ids.
function generateAgencyData({ files = 3000, agency = 'acc-manager-1', agents = ['acc-agent-1', 'acc-agent-2'] } = {}) {
  const rnd = random(files * 7919 + 17);
  const day = 86400000;
  const start = Date.UTC(2025, 0, 1);

  const agent = agents.map((agentId, i) => ({
    agent_ref: {
      _id: agentId,
      mobile: `0912000000${i + 2}`,
      name_family: agentName(agentId, personName(rnd)),
      business_name: null,
      union_code: null,
      email_verified: 0,
      info: { email: null, site: null, address: pick(rnd, streets), mobile_1: mobile(rnd), mobile_2: null, phone_1: null, phone_2: null, telegram: null, instagram: null, whatsapp: null },
    },
    access: 255,
    type: i === 0 ? 0 : 1,
    date: start,
    status: { type: 1 },
  }));

  const district = districts.map((title, i) => ({ _id: id('d', i + 1), title }));
  const hashtag = hashtags.map((title, i) => ({ _id: id('h', i + 1), title }));

  const contactCount = Math.max(20, Math.round(files / 5));
  const contact = [];
  for (let i = 1; i <= contactCount; ++i) {
    contact.push({ _id: id('c', i), gender: between(rnd, 1, 2), name_family: personName(rnd), mobile_1: mobile(rnd), mobile_2: null, phone_1: null, phone_2: null, address: `${pick(rnd, streets)}، پلاک ${between(rnd, 1, 200)}`, job: null, type: [between(rnd, 1, 8)] });
  }

  const trades = [1, 2, 1, 2, 5, 6, 3, 4];
  const property = [];
  for (let i = 1; i <= files; ++i) {
    const trade = pick(rnd, trades);
    const rent = trade === 2 || trade === 6;
    const area = between(rnd, 45, 320);
    const own = district[between(rnd, 0, district.length - 1)];
    const record = {
      _id: id('p', i),
      type: 50 + between(rnd, 0, 3), // the structure's property keys: apartment, villa, house with a yard, land
      label: between(rnd, 1, 5),
      trade_ref: trade,
      view: between(rnd, 0, 40),
      created_at: start + i * 3600000,
      user_ref: agency,
      agent_ref: i % 3 === 0 ? null : agents[i % agents.length],
      customer_ref: contact[i % contact.length]._id,
      status: { pin: i % 50 === 0, delete: false, is_private: i % 17 === 0, ad: i % 4 },
      dates: { register: start + i * 3600000, create: start + i * 3600000 + day },
      district: [own._id],
      hashtag: i % 3 === 0 ? [hashtag[i % hashtag.length]._id] : [],
      code: { auto: 1000 + i, manual: null },
      info: { desc: `${pick(rnd, ['آپارتمان', 'واحد', 'ملک'])} ${area} متری در ${own.title}، ${pick(rnd, ['نوساز', 'فول امکانات', 'نورگیر', 'با ویو'])}`, address: `${pick(rnd, streets)}، کوچه ${between(rnd, 1, 30)}`, room: between(rnd, 1, 4), floor_one: between(rnd, 1, 12), floor_all: between(rnd, 4, 15), build_year: between(rnd, 1380, 1403) },
      meter: { area, home: Math.round(area * 0.85) },
      // Sale and the others: the price per metre (the total follows below); rent: the
      // deposit and the monthly rent.
      price: rent
        ? { price_1: between(rnd, 100, 3000) * 1000000, price_2: between(rnd, 5, 150) * 1000000 }
        : { price_1: between(rnd, 60, 250) * 1000000 },
    };
    // Once the draw of the file's options, which now come from a generator of their own
    // (tickOptions): still drawn, so that the draws after it stay as they were.
    rnd();
    record.map = { lat: 35.7 + rnd() * 0.1, lng: 51.35 + rnd() * 0.15 };
    record.visit_hour = { days: 62, morning_from: '09:00', morning_to: '12:00', evening_from: '16:00', evening_to: '20:00', free: false };
    // The card shows an apartment's built area and the land area of the others: an
    // apartment has only its built area, land only its land area, and a sale's total is the
    // price per metre times the area the card shows.
    if (record.type === 50) record.meter = { home: area };
    else if (record.type === 53) record.meter = { area };
    if (!rent) record.price.price_2 = record.price.price_1 * area;
    // A partnership's card shows the cash the builder pays and the sum of the deal, read
    // from the prices above so that the other files stay as they were.
    if (trade === 3) {
      record.info.grant_amount = record.price.price_1 * 10;
      record.info.amount_of_interest = record.price.price_2;
    }
    // One file in seven is archived (its trade code plus 8, unpublished), so that the lists'
    // archive trades and the quick search have files of the agency and of each agent.
    if (i % 7 === 6) {
      record.trade_ref += 8;
      record.status.ad = 0;
    }
    property.push(record);
  }

  const note = [];
  for (let i = 1; i <= 12; ++i) {
    note.push({ _id: id('n', i), user_ref: agency, title: `یادداشت ${i}`, body: `تماس با ${personName(rnd)} درباره بازدید`, color: pick(rnd, colors), date: { alarm: i % 2 ? start + i * day : null }, updated_at: start + i * day });
  }
  const task = [];
  for (let i = 1; i <= 10; ++i) {
    task.push({ _id: id('t', i), title: `پیگیری فایل ${1000 + i}`, body: 'هماهنگی بازدید با مالک', color: pick(rnd, colors), description: null, create: start + i * day, endDate: start + (i + 3) * day, doneBy: i % 4 === 0 ? agents[0] : null, assignedTo: [agents[i % agents.length]] });
  }

  const dravonel = [
    { _id: id('b', 1), name: 'فروش ونک', trade_ref: 1, property_ref: 50, color: 3, filter: [{ key: 'district_ref', value: { value_1: 'd-000001' } }], access: agents },
    { _id: id('b', 2), name: 'اجاره زیر ۵۰ متر', trade_ref: 2, property_ref: 50, color: 12, filter: [{ key: 'meter.home', value: { value_1: 0, value_2: 50 } }], access: [] },
    { _id: id('b', 3), name: 'پیش‌فروش', trade_ref: 4, property_ref: 50, color: 25, filter: [], access: agents },
  ];
  const shelf = [{ _id: id('s', 1), type: 2, color: 5, name: 'کمد اصلی', access: agents, dravonel: dravonel.map((b) => b._id) }];

  const property_seen = [];
  for (let i = 1; i <= Math.round(files / 4); ++i) property_seen.push({ code: 1000 + i * 3, user_ref: agents[i % agents.length], die: false });
  const property_activity = [];
  for (let i = 1; i <= Math.round(files / 3); ++i) {
    const author = i % 2 ? agency : agents[0];
    property_activity.push({ _id: id('a', i), file_ref: property[(i * 7) % property.length]._id, owner_ref: agency, user_ref: author, message: pick(rnd, ['مالک تماس گرفت', 'بازدید انجام شد', 'قیمت قابل مذاکره است', 'مشتری پیشنهاد داد']), created_at: Math.floor((start + i * 600000) / 1000), type: 1, media_links: [], replied_to: null });
  }

  demoMatchesAndCodes(property, district);
  // After the matches, which change some requests' property type.
  property.forEach((record, i) => tickOptions(record, i + 1));
  return { agent, note, task, contact, district, hashtag, dravonel, shelf, property, property_seen, property_activity };
}

// What the demo's match lists and identifier search show; no random draws, so the rest
// of the data stays as it was. A rent and a sale apartment offer each get six requests of
// their kind that fit their default match criteria (the offer's districts, each price
// within 10 %), four of them marked with a match status in the offer's "tag_file" so every
// status tab of its match list has files; the rent offer has two districts, and a seventh
// request asks a higher deposit and rent, so widening the deposit's tolerance or dropping a
// district changes the list. A few files share one manual code.
function demoMatchesAndCodes(property, district) {
  const shares = [1, 0.96, 1.04, 0.98, 1.02, 0.95];
  const statuses = [1, 2, 3, 1]; // not suitable, visited, part paid; the others have none
  for (const [offerTrade, requestTrade] of [[2, 6], [1, 5]]) {
    const rent = offerTrade === 2;
    // The first file is the demo's edited one: it keeps its record.
    const free = (r) => !r.status.is_private && r._id !== 'p-000001';
    const offer = property.find((r) => r.trade_ref === offerTrade && r.type === 50 && free(r)
      && (!rent || r.price.price_1 <= 40 * r.price.price_2));
    const requests = property.filter((r) => r.trade_ref === requestTrade && free(r)).slice(0, rent ? 7 : 6);
    if (!offer || requests.length < shares.length) continue;
    const own = offer.district[0];
    const second = district[(district.findIndex((d) => d._id === own) + 1) % district.length]._id;
    if (rent) offer.district = [own, second];
    requests.forEach((request, i) => {
      const share = shares[i] || 1;
      request.type = offer.type;
      request.meter = { ...offer.meter };
      request.district = [rent && i % 3 === 2 ? second : own];
      const million = (value) => Math.round(value / 1000000) * 1000000;
      if (rent) {
        // The seventh: a deposit 15 % and a rent 9 % higher, so its total (3 % of the
        // deposit plus the rent) is outside 10 % too and only a wider deposit tolerance lets it in.
        const extra = i >= shares.length;
        request.price = { price_1: million(offer.price.price_1 * (extra ? 1.15 : share)), price_2: million(offer.price.price_2 * (extra ? 1.09 : share)) };
      } else {
        const perMetre = million(offer.price.price_1 * share);
        request.price = { price_1: perMetre, price_2: perMetre * offer.meter.home };
      }
    });
    offer.tag_file = statuses.map((status, i) => ({ file_ref: requests[i]._id, status }));
  }
  // "A-100" names one building's apartments, offered in several trades; its list's first
  // tab, the apartments, shows them together.
  const apartments = property.filter((r) => r.type === 50 && !r.status.is_private && r._id !== 'p-000001' && !r.tag_file);
  // A small data set has fewer apartments: it takes what there is.
  for (const file of apartments.slice(20, 24)) file.code.manual = 'A-100';
  if (apartments.length > 24) apartments[24].code.manual = 'B-7';
}

// The demo's notes and tasks beside the generated ones, dated from `now` (the server's
// start) in local time: notes due today, on other days and without a reminder, in the
// colours of the palette, of its light and night tones and of the earlier palette
// ("#ffcdd2", "#bbdefb"); open and done tasks, with descriptions, one of them assigned to
// every agent. File codes in the texts ("#1003") open the file from the card.
function demoNotesAndTasks({ now, agency = 'acc-manager-1', agents = ['acc-agent-1', 'acc-agent-2'] }) {
  const hour = 3600000;
  const day = 24 * hour;
  const todayAt = (h, m) => {
    const d = new Date(now);
    d.setHours(h, m, 0, 0);
    return d.getTime();
  };
  const note = (n, userRef, title, body, color, alarm) => ({
    _id: `n-demo-${n}`, user_ref: userRef, title, body, color, date: { alarm }, updated_at: now - n * hour,
  });
  const notes = [
    note(1, agency, 'قرار بازدید', 'بازدید آپارتمان ونک با خانواده کریمی، فایل #1003 را همراه ببرید.', '#b4ded4', todayAt(9, 30)),
    note(2, agency, 'تماس مهم', 'تماس با مالک برای تمدید قرارداد اجاره', '#ffcdd2', todayAt(13, 0)),
    note(3, agency, 'تنظیم قرارداد', 'قرارداد پیش‌فروش واحد ۱۲ طبقه سوم؛ مدارک شناسایی و سند را از مالک بگیرید. کد رهگیری را در پرونده #1021 بنویسید.', '#afccdc', todayAt(18, 45)),
    note(4, agency, 'کارشناسی', 'کارشناسی قیمت ملک نیاوران', '#76172d', todayAt(11, 15)),
    note(5, agency, 'پیگیری', 'پیگیری وام مسکن مشتری', '#bbdefb', todayAt(10, 0) + day),
    note(6, agency, 'خیلی مهم', 'جلسه با سرمایه‌گذار پروژه جردن.\nساعت دقیق را با دفتر هماهنگ کنید.', '#fff8b9', todayAt(16, 30) + 3 * day),
    note(7, agency, 'یادداشت دیروز', 'عکس‌های فایل #1007 آماده شد', '#d3bfdb', todayAt(17, 0) - day),
    note(8, agency, 'بدون یادآوری', 'فهرست فایل‌های زیر قیمت منطقه ۵', '#e2f6d3', null),
    note(9, agency, 'ایده', 'آگهی‌های اینستاگرام را هفته‌ای دو بار به‌روز کنیم', '#efeff1', null),
    note(10, agency, 'تماس', 'شماره جدید آقای موسوی', '#f29f75', todayAt(8, 0) + 7 * day),
    note(11, agents[0], 'قرار بازدید', 'بازدید ویلا با آقای صادقی', '#d3e4ec', todayAt(15, 0)),
  ];
  const task = (n, fields) => ({
    _id: `t-demo-${n}`, user_ref: agency, description: null, endDate: null, doneBy: null, create: now - n * hour, ...fields,
  });
  const tasks = [
    task(1, { title: 'جلسه هفتگی مشاوران', body: 'گزارش فایل‌های هفته را آماده کنید.', color: '#afccdc', assignedTo: [...agents] }),
    task(2, { title: 'بازدید فایل #1004', body: 'هماهنگی بازدید با مالک و ارسال عکس‌ها', color: '#f9afa8', assignedTo: [agents[0]] }),
    task(3, { title: 'به‌روزرسانی قیمت‌ها', body: 'قیمت فایل‌های فروش منطقه ۱ بازبینی شود', color: '#fff8b9', assignedTo: agents.slice(1) }),
    task(4, { title: 'عکاسی واحد سعادت‌آباد', body: 'عکس‌ها در پرونده #1012 بارگذاری شود', color: '#e2f6d3', assignedTo: [agents[0]],
      doneBy: agents[0], description: 'عکس‌ها گرفته و بارگذاری شد.', endDate: now - 2 * hour }),
    task(5, { title: 'تماس با متقاضیان اجاره', body: 'به ده متقاضی آخر زنگ زده شود', color: '#d3bfdb', assignedTo: [...agents],
      doneBy: agency, description: '', endDate: now - day }),
  ];
  return { note: notes, task: tasks };
}

// Moves the seed's dates by whole days so that its newest file is registered within the
// last day before `now`: the seed is written once, and the reports' recent ranges count
// from today. Whole days keep each file's time of day; the devices' last visits move
// by their own days, as they lie a few weeks after the files.
function redateDemo(data, now) {
  const day = 86400000;
  const daysBack = (newest) => (Number.isFinite(newest) ? Math.floor((now - newest) / day) * day : 0);
  const files = Array.isArray(data.property) ? data.property : [];
  const shift = daysBack(Math.max(...files.map((f) => (f.dates && f.dates.register) || -Infinity)));
  if (!shift) return;
  const move = (record, keys) => {
    for (const key of keys) if (record && Number.isFinite(record[key])) record[key] += shift;
  };
  const moveFile = (file) => {
    move(file, ['created_at']);
    move(file.dates, ['register', 'create']);
  };
  files.forEach(moveFile);
  for (const note of data.property_activity || []) if (Number.isFinite(note.created_at)) note.created_at += shift / 1000;
  for (const note of data.note || []) {
    move(note, ['updated_at']);
    move(note.date, ['alarm']);
  }
  for (const task of data.task || []) move(task, ['create', 'endDate']);
  for (const member of data.agent || []) move(member, ['date']);
  // What the demo's changes send about its files and notes keeps in step with them; a
  // note added to the first file's thread comes after that thread, which is dated from
  // the server's start (routes/filenotes.js).
  const moveNote = (note) => {
    move(note, ['updated_at']);
    move(note.date, ['alarm']);
  };
  const added = Math.floor(now / 1000) - 3600;
  for (const change of data.demo_changes || []) {
    for (const { kind, record } of change.changes || []) {
      if (!record) continue; // a removal names its record by id
      if (kind === 'properties') moveFile(record);
      if (kind === 'note') moveNote(record);
      if (kind === 'activity') record.created_at = added;
    }
    const content = change.content && change.content.data;
    if (!content) continue;
    if (content.file) moveFile(content.file);
    if (change.event === 'note_notify') moveNote(content);
    if (change.event === 'activity_notify') content.created_at = added;
  }
  const devices = Array.isArray(data.device) ? data.device : [];
  const deviceShift = daysBack(Math.max(...devices.map((d) => d.last_seen || -Infinity)));
  for (const device of devices) if (Number.isFinite(device.last_seen)) device.last_seen += deviceShift;
}

module.exports = { generateAgencyData, demoNotesAndTasks, redateDemo };

if (require.main === module) {
  const files = Number(process.argv[2] || 3000);
  process.stdout.write(JSON.stringify({ data: generateAgencyData({ files }) }) + '\n');
}

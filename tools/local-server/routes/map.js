'use strict';
// The map's peers: raster tiles, a place search and the colleagues near a point.
//
//   GET <any prefix>/vt/lyrs=<L>&hl=<lang>&x=<x>&[&s=]&y=<y>&z=<z>&s=<S>&scale=<n>
//       one tile of the standard z/x/y grid (y counted from the north, 2^z tiles a side) in
//       the address the tile view builds; the "&s=" fragment must be there exactly for
//       10000 <= y <= 99999 and S must be the first (3x + y) mod 8 letters of "Galileo",
//       else 400. L is "m" (road map) or "s" (satellite).
//   GET /tiles/<z>/<x>/<y>.png[?lyrs=s]      the same tiles in the usual layout
//   GET <any prefix>/search.php?format=json&accept-language=fa&addressdetails=1&limit=<n>&q=<text>
//       up to limit places of data.places (else about 30 places of Tehran) whose
//       display_name holds every word of q, in list order
//   GET colleague?lat=<lat>&lng=<lng>&page=<n>   (signed in) the colleagues of data.colleague
//       (else 60 demo agents of other agencies around the demo agency) by distance in
//       metres from the point, 20 a page from 1; their channels' pages are served by the
//       demo site under /site/<link> (routes/publish.js reads app.colleagueChannels)
//
// Each tile is a real PNG made on request with zlib: 256 × 256, 512 × 512 for scale 2. Its
// ground colour tells where it lies, so a test reads the tile from one pixel:
//   "m": rgb(236 - 12 * (x % 8), 236 - 12 * (y % 8), 200 + 10 * (z % 5))
//   "s": rgb(30 + 12 * (x % 8), 40 + 12 * (y % 8), 60 + 10 * (z % 5))
// A darker frame of 2 px (4 at scale 2) runs along the tile's edges, and "z/x/y" stands in
// a small pixel font in its top-left corner, within the tile's top 24 px (48 at scale 2);
// the rest is ground colour. The same tile gives the same bytes.
//
// Faults, seeded under data.tiles; the values under tile["<L>/<z>/<x>/<y>"] take
// precedence over those beside it:
//   status: n     answer with this status and no picture
//   notPng: true  answer 200 with bytes that are no PNG
//   delayMs: n    wait this long before answering
//   huge: n       answer a real PNG of n × n black pixels (small on the wire, n² when decoded)
//   drip: true    answer the tile one byte every dripMs (default 1000) and never sooner,
//                 so that the transfer is never silent for long and lasts for minutes
// and under data.placeSearch: status (answer with it) or body (this text as the answer).

const zlib = require('zlib');

// ---- PNG

const CRC_TABLE = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; ++n) {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

function crc32(buffers) {
  let c = 0xffffffff;
  for (const b of buffers) for (let i = 0; i < b.length; ++i) c = CRC_TABLE[(c ^ b[i]) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const name = Buffer.from(type, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32([name, data]));
  return Buffer.concat([length, name, data, crc]);
}

// An 8-bit RGB picture; rgb holds width * height * 3 bytes, row by row.
function png(width, height, rgb) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8; // bits per sample
  header[9] = 2; // RGB
  const rows = Buffer.alloc((width * 3 + 1) * height);
  for (let y = 0; y < height; ++y) {
    rows[y * (width * 3 + 1)] = 0; // no filter
    rgb.copy(rows, y * (width * 3 + 1) + 1, y * width * 3, (y + 1) * width * 3);
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(rows)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

// ---- tiles

const hugeTiles = new Map(); // side -> PNG
function hugeTile(side) {
  let bytes = hugeTiles.get(side);
  if (!bytes) {
    // Zero rows deflate to almost nothing: a few kilobytes that declare side × side pixels.
    const header = Buffer.alloc(13);
    header.writeUInt32BE(side, 0);
    header.writeUInt32BE(side, 4);
    header[8] = 8;
    header[9] = 2;
    bytes = Buffer.concat([
      Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
      chunk('IHDR', header),
      chunk('IDAT', zlib.deflateSync(Buffer.alloc((side * 3 + 1) * side), { level: 9 })),
      chunk('IEND', Buffer.alloc(0)),
    ]);
    hugeTiles.set(side, bytes);
  }
  return bytes;
}

// 3 × 5 glyphs, one text per row, "#" for a set pixel.
const GLYPHS = {
  0: ['###', '#.#', '#.#', '#.#', '###'], 1: ['.#.', '##.', '.#.', '.#.', '###'],
  2: ['###', '..#', '###', '#..', '###'], 3: ['###', '..#', '###', '..#', '###'],
  4: ['#.#', '#.#', '###', '..#', '..#'], 5: ['###', '#..', '###', '..#', '###'],
  6: ['###', '#..', '###', '#.#', '###'], 7: ['###', '..#', '.#.', '.#.', '.#.'],
  8: ['###', '#.#', '###', '#.#', '###'], 9: ['###', '#.#', '###', '..#', '###'],
  '/': ['..#', '..#', '.#.', '#..', '#..'],
};

function groundOf(layer, z, x, y) {
  return layer === 's'
    ? [30 + 12 * (x % 8), 40 + 12 * (y % 8), 60 + 10 * (z % 5)]
    : [236 - 12 * (x % 8), 236 - 12 * (y % 8), 200 + 10 * (z % 5)];
}

function makeTile(layer, z, x, y, scale) {
  const size = 256 * scale;
  const rgb = Buffer.alloc(size * size * 3);
  const ground = groundOf(layer, z, x, y);
  const ink = layer === 's' ? [220, 220, 220] : [60, 60, 60];
  const edge = ground.map((v) => Math.max(0, v - 40));
  const set = (px, py, colour) => {
    const at = (py * size + px) * 3;
    rgb[at] = colour[0];
    rgb[at + 1] = colour[1];
    rgb[at + 2] = colour[2];
  };
  for (let py = 0; py < size; ++py) for (let px = 0; px < size; ++px) set(px, py, ground);
  const frame = 2 * scale;
  for (let py = 0; py < size; ++py) {
    for (let px = 0; px < size; ++px) {
      if (px < frame || py < frame || px >= size - frame || py >= size - frame) set(px, py, edge);
    }
  }
  // The label's pixels are `dot` wide: at most 128 px of the tile's 256 for 16 characters.
  const label = `${z}/${x}/${y}`;
  const dot = 2 * scale;
  let left = 6 * scale;
  const top = 6 * scale;
  for (const c of label) {
    const glyph = GLYPHS[c];
    for (let gy = 0; gy < 5; ++gy) {
      for (let gx = 0; gx < 3; ++gx) {
        if (glyph[gy][gx] !== '#') continue;
        for (let dy = 0; dy < dot; ++dy) for (let dx = 0; dx < dot; ++dx) set(left + gx * dot + dx, top + gy * dot + dy, ink);
      }
    }
    left += 4 * dot;
  }
  return png(size, size, rgb);
}

const madeTiles = new Map(); // "<L>/<z>/<x>/<y>@<scale>" -> PNG, the latest last
function tileBytes(layer, z, x, y, scale) {
  const key = `${layer}/${z}/${x}/${y}@${scale}`;
  let bytes = madeTiles.get(key);
  if (bytes) {
    madeTiles.delete(key);
  } else {
    bytes = makeTile(layer, z, x, y, scale);
    if (madeTiles.size >= 512) madeTiles.delete(madeTiles.keys().next().value);
  }
  madeTiles.set(key, bytes);
  return bytes;
}

const TILE_ADDRESS = /\/vt\/lyrs=([a-z])&hl=([a-z]*)&x=(\d+)&(&s=)?&y=(\d+)&z=(\d+)&s=([A-Za-z]*)&scale=(\d+)$/;
const TILE_LAYOUT = /^\/tiles\/(\d+)\/(\d+)\/(\d+)\.png$/;

// The tile an address names, or a text saying what is wrong with it.
function readTileAddress(url) {
  const google = TILE_ADDRESS.exec(url.pathname);
  if (google) {
    const [, layer, , xs, fragment, ys, zs, prefix, scale] = google;
    const x = Number(xs);
    const y = Number(ys);
    if ((fragment !== undefined) !== (y >= 10000 && y <= 99999)) return 'the "&s=" fragment does not fit y';
    if (prefix !== 'Galileo'.slice(0, (3 * x + y) % 8)) return 'the prefix does not fit x and y';
    if (scale !== '1' && scale !== '2') return 'scale is 1 or 2';
    return { layer, x, y, z: Number(zs), scale: Number(scale) };
  }
  const layout = TILE_LAYOUT.exec(url.pathname);
  if (layout) {
    const layer = url.searchParams.get('lyrs') || 'm';
    return { layer, z: Number(layout[1]), x: Number(layout[2]), y: Number(layout[3]), scale: 1 };
  }
  return null;
}

// ---- places

// [name, neighbourhood, road, village, hamlet, lat, lon]
const PLACES = [
  ['ونک', 'ونک', 'خیابان ملاصدرا', '', '', 35.7575, 51.4098],
  ['جردن', 'جردن', 'بلوار نلسون ماندلا', '', '', 35.7719, 51.4167],
  ['زعفرانیه', 'زعفرانیه', 'خیابان مقدس اردبیلی', '', '', 35.8006, 51.4105],
  ['تجریش', 'تجریش', 'خیابان شهرداری', '', '', 35.8043, 51.4332],
  ['سعادت آباد', 'سعادت آباد', 'بلوار پیامبر', '', '', 35.7806, 51.3771],
  ['شهرک غرب', 'شهرک غرب', 'بلوار فرحزادی', '', '', 35.7590, 51.3660],
  ['پونک', 'پونک', 'بزرگراه اشرفی اصفهانی', '', '', 35.7628, 51.3313],
  ['نارمک', 'نارمک', 'خیابان دردشت', '', '', 35.7437, 51.5020],
  ['تهرانپارس', 'تهرانپارس', 'خیابان رشید', '', '', 35.7420, 51.5340],
  ['یوسف آباد', 'یوسف آباد', 'خیابان سید جمال الدین اسدآبادی', '', '', 35.7300, 51.4080],
  ['امیرآباد', 'امیرآباد', 'خیابان کارگر شمالی', '', '', 35.7350, 51.3890],
  ['ولنجک', 'ولنجک', 'بلوار دانشجو', '', '', 35.8090, 51.3990],
  ['نیاوران', 'نیاوران', 'خیابان شهید باهنر', '', '', 35.8130, 51.4690],
  ['الهیه', 'الهیه', 'خیابان فرشته', '', '', 35.7930, 51.4240],
  ['قیطریه', 'قیطریه', 'خیابان شریعتی', '', '', 35.7920, 51.4430],
  ['پاسداران', 'پاسداران', 'خیابان پاسداران', '', '', 35.7700, 51.4660],
  ['ستارخان', 'ستارخان', 'خیابان ستارخان', '', '', 35.7090, 51.3610],
  ['صادقیه', 'صادقیه', 'بلوار آیت الله کاشانی', '', '', 35.7180, 51.3380],
  ['جنت آباد', 'جنت آباد', 'بلوار جنت آباد', '', '', 35.7540, 51.3050],
  ['گیشا', 'گیشا', 'خیابان نصرت', '', '', 35.7380, 51.3780],
  ['فرمانیه', 'فرمانیه', 'خیابان دیباجی', '', '', 35.7960, 51.4660],
  ['دروس', 'دروس', 'خیابان شهید کلاهدوز', '', '', 35.7770, 51.4540],
  ['اقدسیه', 'اقدسیه', 'بزرگراه ارتش', '', '', 35.7980, 51.4880],
  ['شهرآرا', 'شهرآرا', 'خیابان پاتریس لومومبا', '', '', 35.7240, 51.3730],
  ['میدان ونک', 'ونک', 'خیابان ولیعصر', '', '', 35.7571, 51.4093],
  ['میدان تجریش', 'تجریش', 'خیابان ولیعصر', '', '', 35.8046, 51.4335],
  ['دربند', '', '', 'دربند', '', 35.8230, 51.4230],
  ['درکه', '', '', 'درکه', '', 35.8120, 51.3830],
  ['کن', '', '', 'کن', '', 35.7600, 51.2700],
  ['امامزاده داوود', '', '', '', 'امامزاده داوود', 35.8530, 51.3260],
  ['آجودانیه', 'آجودانیه', 'خیابان تختی', '', '', 35.8050, 51.4790],
  ['ازگل', '', '', 'ازگل', '', 35.7980, 51.5060],
];

function placeRecord([name, neighbourhood, road, village, hamlet, lat, lon], index) {
  const address = {};
  if (hamlet) address.hamlet = hamlet;
  if (village) address.village = village;
  if (road) address.road = road;
  if (neighbourhood) address.neighbourhood = neighbourhood;
  Object.assign(address, { city: 'تهران', county: 'شهرستان تهران', state: 'استان تهران', country: 'ایران', country_code: 'ir' });
  const parts = [name, road, neighbourhood, village || hamlet, 'تهران', 'ایران'].filter((p, i, all) => p && all.indexOf(p) === i);
  return { place_id: 1000 + index, lat: lat.toFixed(7), lon: lon.toFixed(7), display_name: parts.join('، '), address };
}

// ---- colleagues

const AGENCY = { lat: 35.7575, lng: 51.4098 };
const FIRST_NAMES = ['حسین', 'مریم', 'امیر', 'زهرا', 'رضا', 'فاطمه', 'محمد', 'نرگس', 'علی', 'سمیرا', 'مهدی', 'لیلا'];
const FAMILY_NAMES = ['مرادی', 'صادقی', 'حسینی', 'جعفری', 'کاظمی', 'رضایی', 'محمدی', 'کریمی', 'احمدی', 'نوری'];
const AGENCY_WORDS = ['آرش', 'پارسیان', 'نگین', 'البرز', 'آسمان', 'ستاره', 'کوه نور', 'مهر', 'پردیس', 'سپهر'];
const STREETS = ['خیابان ولیعصر', 'خیابان ملاصدرا', 'خیابان شیراز', 'خیابان گاندی', 'بلوار آفریقا', 'خیابان ونک', 'خیابان میرداماد', 'خیابان ظفر'];

function demoColleagues() {
  // A fixed walk, so that every run has the same 60 colleagues.
  let seed = 59;
  const rnd = () => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed / 2147483648;
  };
  const out = [];
  for (let i = 1; i <= 60; ++i) {
    const first = FIRST_NAMES[i % FIRST_NAMES.length];
    const family = FAMILY_NAMES[(i * 7) % FAMILY_NAMES.length];
    const business = `املاک ${AGENCY_WORDS[(i * 3) % AGENCY_WORDS.length]} ${i}`;
    const colleague = {
      _id: `col-${i}`,
      name_family: `${first} ${family}`,
      business_name: business,
      profile_image: '',
      address: `تهران، ${STREETS[i % STREETS.length]}، پلاک ${10 + i}`,
      map: { lat: AGENCY.lat + (rnd() - 0.5) * 0.08, lng: AGENCY.lng + (rnd() - 0.5) * 0.1 },
      channel: null,
    };
    if (i % 3 === 0) {
      colleague.channel = {
        _id: `ch-col-${i}`, user_ref: colleague._id, title: `کانال ${business}`, image: null,
        link: `colleague-${i}`, description: 'فایل‌های فروش و اجاره منطقه',
      };
    }
    out.push(colleague);
  }
  return out;
}

function metresBetween(a, b) {
  const rad = Math.PI / 180;
  const dLat = (b.lat - a.lat) * rad;
  const dLng = (b.lng - a.lng) * rad;
  const h = Math.sin(dLat / 2) ** 2 + Math.cos(a.lat * rad) * Math.cos(b.lat * rad) * Math.sin(dLng / 2) ** 2;
  return 2 * 6371009 * Math.asin(Math.min(1, Math.sqrt(h)));
}

const PAGE_SIZE = 20;

function register(app) {
  const { state } = app;
  const colleagues = () => {
    if (!Array.isArray(state.data.colleague)) state.data.colleague = demoColleagues();
    return state.data.colleague;
  };
  app.colleagueChannels = () => colleagues().map((c) => c.channel).filter((c) => c && typeof c.link === 'string');

  app.route('GET', 'colleague', (ctx) => {
    const lat = Number(ctx.query.lat);
    const lng = Number(ctx.query.lng);
    const page = Number(ctx.query.page);
    if (ctx.query.lat === undefined || ctx.query.lng === undefined || !Number.isFinite(lat) || !Number.isFinite(lng)) {
      return { status: 400, body: app.envelope(400, 'lat و lng لازم است') };
    }
    if (!Number.isInteger(page) || page < 1) return { status: 400, body: app.envelope(400, 'page نامعتبر است') };
    const centre = { lat, lng };
    const list = colleagues()
      .map((c) => ({ c, distance: c.map ? metresBetween(centre, c.map) : null }))
      .sort((a, b) => (a.distance === null) - (b.distance === null) || a.distance - b.distance);
    return list.slice((page - 1) * PAGE_SIZE, page * PAGE_SIZE).map(({ c, distance }) => ({
      _id: c._id,
      name_family: c.name_family === undefined ? null : c.name_family,
      business_name: c.business_name === undefined ? null : c.business_name,
      profile_image: c.profile_image === undefined ? null : c.profile_image,
      address: c.address === undefined ? null : c.address,
      distance: distance === null ? null : Math.round(distance * 10) / 10,
      channel: c.channel || null,
    }));
  });

  const tileOptions = (layer, z, x, y) => {
    const tiles = state.data.tiles || {};
    const { tile, ...defaults } = tiles;
    return { ...defaults, ...((tile || {})[`${layer}/${z}/${x}/${y}`] || {}) };
  };
  const answerTile = (res, t) => {
    const o = tileOptions(t.layer, t.z, t.x, t.y);
    const answer = () => {
      if (o.status) {
        res.writeHead(o.status, { 'Content-Type': 'text/plain' });
        return res.end('no tile\n');
      }
      const body = o.notPng ? Buffer.from('this is no picture\n'.repeat(20))
        : o.huge ? hugeTile(o.huge) : tileBytes(t.layer, t.z, t.x, t.y, t.scale);
      res.writeHead(200, { 'Content-Type': 'image/png', 'Content-Length': body.length, 'Cache-Control': 'max-age=86400' });
      if (!o.drip) return res.end(body);
      let sent = 0;
      const timer = setInterval(() => {
        if (sent >= body.length) {
          clearInterval(timer);
          return res.end();
        }
        res.write(body.subarray(sent, sent + 1));
        sent += 1;
      }, o.dripMs || 1000);
      res.on('close', () => clearInterval(timer));
      return undefined;
    };
    if (o.delayMs) setTimeout(answer, o.delayMs);
    else answer();
  };

  const searchPlaces = (res, url) => {
    const faults = state.data.placeSearch || {};
    const json = (status, body) => {
      res.writeHead(status, { 'Content-Type': 'application/json; charset=utf-8' });
      res.end(typeof body === 'string' ? body : JSON.stringify(body));
    };
    if (faults.status) return json(faults.status, { error: 'failure' });
    if (faults.body !== undefined) return json(200, faults.body);
    const limit = Math.max(0, Number(url.searchParams.get('limit')) || 0);
    const words = (url.searchParams.get('q') || '').split(/\s+/).filter(Boolean);
    const places = Array.isArray(state.data.places) ? state.data.places : PLACES.map(placeRecord);
    return json(200, places.filter((p) => words.every((w) => String(p.display_name || '').includes(w))).slice(0, limit));
  };

  const before = app.raw;
  app.raw = (req, res, url, raw, send) => {
    if (req.method !== 'GET') return before(req, res, url, raw, send);
    if (url.pathname.endsWith('/search.php')) return searchPlaces(res, url);
    const tile = readTileAddress(url);
    if (tile === null) return before(req, res, url, raw, send);
    if (typeof tile === 'string') {
      res.writeHead(400, { 'Content-Type': 'text/plain' });
      return res.end(`${tile}\n`);
    }
    const { layer, z, x, y } = tile;
    if (!['m', 's'].includes(layer) || z > 22 || x >= 2 ** z || y >= 2 ** z) {
      res.writeHead(404, { 'Content-Type': 'text/plain' });
      return res.end('no such tile\n');
    }
    return answerTile(res, tile);
  };
}

module.exports = { register, groundOf, makeTile };

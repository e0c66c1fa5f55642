'use strict';
// Writes the demo form structure (db_structure/database.json of the structure archive):
// the trade choice of offers (-1, -1) and requests (-2, -2), the property choice of each
// trade (t, -1 / t, -2), and the detail cards of every trade and property pair.
//     node database.js <output file>
const fs = require('fs');

const OFFER_TRADES = [[1, 'فروش', 'خرید'], [2, 'اجاره', 'اجاره'], [3, 'مشارکت', 'مشارکت'], [4, 'پیش فروش', 'پیش خرید']];
const REQUEST_TRADES = OFFER_TRADES.map(([code, title, request]) => [code + 4, title, request]);
const PROPERTIES = ['آپارتمان', 'ویلا', 'حیاط دار', 'زمین', 'دفترکار', 'مغازه', 'مستغلات', 'کلنگی', 'انبار', 'هتل',
  'باغ', 'دامداری', 'مرغداری', 'کارخانه', 'کارگاه', 'سوله', 'زیر زمین', 'سالن', 'سوئیت'];
const LAND = new Set([53, 60, 61, 62]); // land, garden and farms: no rooms, no building age

let nextId = 1;
const ids = new Map();
// An input keeps one id wherever it appears, as the server's structure does.
function input(parentKey, key, title, requestTitle, extra = {}) {
  const name = `${parentKey}.${key}`;
  if (!ids.has(name)) ids.set(name, nextId++);
  return {
    id: ids.get(name), key, parent_key: parentKey, title, request_title: requestTitle,
    input_type: extra.input_type ?? 1, filter_type: extra.filter_type ?? null, max_length: extra.max_length ?? 12,
    currency: extra.currency ? 1 : 0, single_line: 1, filter: extra.filter ? 1 : 0,
  };
}
function toggle(parentKey, key, title, requestTitle = title, extra = {}) {
  return { key, parent_key: parentKey, title, request_title: requestTitle, ...extra };
}
function card(trade, property, title, inputs, toggles, extra = {}) {
  return { trade_type: trade, property_type: property, title, single_select: extra.single ? 1 : 0, inputs, toggles, ...(extra.stepper ? { stepper: extra.stepper } : {}) };
}

// Numbers are typed on the number keyboard (input type 2); names, addresses and notes on
// the text keyboard (0).
const NUMBER = { input_type: 2 };

// The area the cards show: the built area of apartments and offices, the floor space of
// shops, the land area of the rest.
function areaInputs(property) {
  const main = (parentKey, key) => input(parentKey, key, 'متراژ', 'حداقل متراژ', { ...NUMBER, filter: true, filter_type: 1, max_length: 6 });
  if (property === 50 || property === 54) return [main('meter', 'home')];
  if (property === 55) return [main('info', 'floor_space')];
  const land = [main('meter', 'area')];
  if (property === 51 || property === 52) land.push(input('meter', 'home', 'زیربنا', 'حداقل زیربنا', { ...NUMBER, max_length: 6 }));
  return land;
}

function priceInputs(trade) {
  const live = trade > 4 ? trade - 4 : trade;
  if (live === 2) {
    return [input('price', 'price_1', 'ودیعه', 'حداکثر ودیعه', { ...NUMBER, currency: true, filter: true, filter_type: 2 }),
      input('price', 'price_2', 'اجاره ماهانه', 'حداکثر اجاره', { ...NUMBER, currency: true, filter: true, filter_type: 2 })];
  }
  return [input('price', 'price_1', 'قیمت هر متر', 'حداکثر قیمت هر متر', { ...NUMBER, currency: true, filter: true, filter_type: 2 }),
    input('price', 'price_2', 'قیمت کل', 'حداکثر قیمت کل', { ...NUMBER, currency: true, filter: true, filter_type: 2 }),
    input('price', 'loan', 'وام', 'وام', { ...NUMBER, currency: true })];
}

function detailCards(trade, property) {
  const cards = [];
  const request = trade > 4;
  cards.push(card(trade, property, '', [
    input('customer', 'name_family', 'نام مالک', 'نام متقاضی', { input_type: 0, max_length: 40 }),
    input('customer', 'mobile_1', 'موبایل مالک', 'موبایل متقاضی', { input_type: 2, max_length: 11 }),
    ...areaInputs(property),
    ...priceInputs(trade),
    input('info', 'address', 'آدرس', 'محدوده', { input_type: 0, max_length: 200 }),
  ], []));
  if (!LAND.has(property)) {
    cards.push(card(trade, property, 'اتاق خواب', [], [], {
      stepper: input('info', 'room', 'تعداد اتاق', 'حداقل اتاق', { ...NUMBER, filter: true, filter_type: 1, max_length: 2 }),
    }));
    cards.push(card(trade, property, 'امکانات', [], [
      toggle('feature', 701, 'آسانسور'), toggle('feature', 702, 'پارکینگ', 'پارکینگ', {
        attachedInputs: [input('info', 'num_parking', 'تعداد پارکینگ', 'تعداد پارکینگ', { ...NUMBER, max_length: 2 })],
      }),
      toggle('feature', 703, 'انباری', 'انباری', {
        attachedInputs: [input('info', 'warehouse', 'متراژ انباری', 'متراژ انباری', { ...NUMBER, max_length: 4 })],
      }),
      toggle('feature', 704, 'بالکن'), toggle('feature', 705, 'استخر'), toggle('feature', 706, 'سونا'),
    ]));
    cards.push(card(trade, property, 'سند', [], [
      toggle('document', 801, 'تک برگ'), toggle('document', 802, 'قولنامه ای'), toggle('document', 803, 'وقفی'),
    ], { single: true }));
  } else {
    cards.push(card(trade, property, 'کاربری', [], [
      toggle('usage', 901, 'مسکونی'), toggle('usage', 902, 'تجاری'), toggle('usage', 903, 'کشاورزی'),
    ], { single: true }));
  }
  // Every card after the first is named: the binder form lists them by title.
  if (!request && (trade === 2)) {
    cards.push(card(trade, property, 'مستاجر', [
      input('tenant', 'name', 'نام مستاجر فعلی', 'نام مستاجر فعلی', { input_type: 0, max_length: 40 }),
      input('tenant', 'phone', 'تلفن مستاجر', 'تلفن مستاجر', { input_type: 2, max_length: 11 }),
    ], []));
  }
  cards.push(card(trade, property, 'توضیحات', [input('info', 'desc', 'توضیحات', 'توضیحات', { input_type: 0, max_length: 1000 })], []));
  return cards;
}

const structure = [];
structure.push(card(-1, -1, 'نوع معامله', [], OFFER_TRADES.map(([code, title]) => toggle('trade', code, title)), { single: true }));
// A request's option is told from the offers in every list of trades ("متقاضی خرید");
// the request form itself names only the deal ("خرید").
structure.push(card(-2, -2, 'نوع معامله', [], REQUEST_TRADES.map(([code, , request]) => toggle('trade', code, `متقاضی ${request}`, request)), { single: true }));
for (const [trade] of [...OFFER_TRADES, ...REQUEST_TRADES]) {
  const base = trade > 4 ? -2 : -1;
  structure.push(card(trade, base, 'نوع ملک', [], PROPERTIES.map((title, i) => toggle('property', 50 + i, title)), { single: true }));
}
for (const [trade] of [...OFFER_TRADES, ...REQUEST_TRADES]) {
  PROPERTIES.forEach((_, i) => structure.push(...detailCards(trade, 50 + i)));
}

fs.writeFileSync(process.argv[2], JSON.stringify(structure));

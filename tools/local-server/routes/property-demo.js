'use strict';
// Demo files with what the details page shows beyond the generated data: pictures on
// the media route (/media/demo/house-<n>.png, and the walk video), a tenant on rent offers and a guard.
// The pictures are named by their media keys ("demo/house-1.png"), which the app reads
// under the media host of its settings, as a real agency server names its media: a
// whole address would hold this run's port, and the next run takes another.
// Only the demo's records change (the demo is the data that has demo_changes), at
// start-up and after a reset; a seed replaces them all.

const path = require('path');

const PICTURES = ['house-1.png', 'house-2.png', 'house-3.png'];
const VIDEO = 'walk.mp4';
const GUARDS = [
  { _id: 'c-guard-1', name_family: 'علی نگهبان', mobile_1: '09125550001', type: [17] },
  { _id: 'c-guard-2', name_family: 'حسن سرایدار', mobile_1: '09125550002', phone_1: '02122334455', type: [17] },
];

function dress(record, i) {
  if (i % 3 !== 2) {
    const count = 1 + (i % PICTURES.length) + (i % 5 === 0 ? 4 : 0);
    const names = Array.from({ length: count }, (_, k) => `demo/${PICTURES[(i + k) % PICTURES.length]}`);
    // Every tenth also has the demo's video, after its first picture.
    if (i % 10 === 0) names.splice(1, 0, `demo/${VIDEO}`);
    record.media_links = names;
    record.cover = names[0];
  }
  if (record.trade_ref === 2 && i % 2 === 0) {
    record.tenant = { name: 'مستاجر فعلی', phone: '09126660000', rent: 12000000, mortgage: 300000000,
      due_date: 1767225600000 };
  }
  // Files name their guard by the contact's id, as the first download reads it.
  if (i % 4 === 1) record.guard = GUARDS[i % GUARDS.length]._id;
}

function register(app) {
  app.mediaFiles = app.mediaFiles || {};
  for (const name of [...PICTURES, VIDEO]) app.mediaFiles[`demo/${name}`] = path.join(__dirname, '..', 'demo', 'media', name);
  const dressDemo = () => {
    const { data } = app.state;
    if (!Array.isArray(data.demo_changes) || !Array.isArray(data.property)) return;
    if (Array.isArray(data.contact)) {
      for (const guard of GUARDS) if (!data.contact.some((c) => c._id === guard._id)) data.contact.push({ ...guard });
    }
    data.property.slice(0, 40).forEach((record, i) => dress(record, i));
  };
  const reset = app.reset;
  app.reset = () => {
    reset();
    dressDemo();
  };
  dressDemo();
}

module.exports = { register };

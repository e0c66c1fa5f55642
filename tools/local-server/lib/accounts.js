'use strict';
// The account rows of the state as the client reads them.

// Keys of a row that are the server's own bookkeeping, never sent.
const INTERNAL = ['access_token', 'refresh_token', 'parent_ref', 'person_ref', 'type', 'access', 'name', 'family', 'agency_name', 'agent_type'];

// An account in the client's account format. The demo's picture is a media key
// ("demo/manager.webp"), which the app reads under its media host.
function accountRecord(app, a) {
  const record = { ...a };
  for (const key of INTERNAL) delete record[key];
  if (record.name_family === undefined && (a.name || a.family)) record.name_family = [a.name, a.family].filter(Boolean).join(' ');
  if (record.business_name === undefined && a.agency_name) record.business_name = a.agency_name;
  return record;
}

module.exports = { INTERNAL, accountRecord };

'use strict';
// The account rows of the state as the client reads them.

// Keys of a row that are the server's own bookkeeping, never sent.
const INTERNAL = ['access_token', 'refresh_token', 'parent_ref', 'person_ref', 'type', 'access', 'name', 'family', 'agency_name', 'agent_type'];

// An account in the client's account format. A picture kept as "/media/<name>" (demo
// data, written before the port is known) is sent as the full address of this server.
function accountRecord(app, a) {
  const record = { ...a };
  for (const key of INTERNAL) delete record[key];
  if (record.name_family === undefined && (a.name || a.family)) record.name_family = [a.name, a.family].filter(Boolean).join(' ');
  if (record.business_name === undefined && a.agency_name) record.business_name = a.agency_name;
  if (typeof record.profile_image === 'string' && record.profile_image.startsWith('/media/') && app.port) {
    record.profile_image = `http://127.0.0.1:${app.port}${record.profile_image}`;
  }
  return record;
}

module.exports = { INTERNAL, accountRecord };

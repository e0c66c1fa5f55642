'use strict';
// Every module of this folder adds its routes to the app: a new file here is picked up
// without touching this list.
const fs = require('fs');
const path = require('path');

function register(app) {
  for (const name of fs.readdirSync(__dirname).sort()) {
    if (name === 'index.js' || !name.endsWith('.js')) continue;
    require(path.join(__dirname, name)).register(app);
  }
}

module.exports = { register };

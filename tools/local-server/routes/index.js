'use strict';
// Each module adds its routes to the app.
const modules = [require('./test'), require('./auth')];

function register(app) {
  for (const m of modules) m.register(app);
}

module.exports = { register };

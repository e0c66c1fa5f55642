#!/usr/bin/env node
// The local agency server: the agency's REST interface and realtime channel from an
// in-memory data set, for the tests and the demo. Not a product.
'use strict';

const { createApp } = require('./lib/app');
const { keepDataSet } = require('./lib/keep');

function parseArgs(argv) {
  const args = { port: 0, host: '127.0.0.1', demo: false, socket: {}, archives: null, keep: null, fresh: false };
  for (let i = 2; i < argv.length; ++i) {
    const a = argv[i];
    if (a === '--port') args.port = Number(argv[++i]);
    else if (a === '--host') args.host = argv[++i];
    else if (a === '--demo') args.demo = true;
    // A made-up agency of N property files (with its agents, contacts, notes ...) in place
    // of the demo's data set, for the first download's benchmark.
    else if (a === '--files') args.files = Number(argv[++i]);
    // The first download's pages answered from the text kept at their first request, so
    // the benchmark measures the client and not this server's serialising.
    else if (a === '--replay-pages') args.replayPages = true;
    // The folder of the start-up archives packed at build time (structure.zip, assets.zip).
    else if (a === '--archives') args.archives = argv[++i];
    // The file the data set is kept in between runs (the demo's, under the build folder);
    // --fresh starts again from the seed.
    else if (a === '--keep') args.keep = argv[++i];
    else if (a === '--fresh') args.fresh = true;
    // Socket.IO heartbeat and message limit in ms / bytes, so tests need not wait for the defaults.
    else if (a === '--ping-interval') args.socket.pingInterval = Number(argv[++i]);
    else if (a === '--ping-timeout') args.socket.pingTimeout = Number(argv[++i]);
    else if (a === '--max-payload') args.socket.maxHttpBufferSize = Number(argv[++i]);
    else {
      console.error(`unknown argument: ${a}`);
      process.exit(2);
    }
  }
  return args;
}

const args = parseArgs(process.argv);
const app = createApp({ demo: args.demo, files: args.files, socketOptions: args.socket, archivesDir: args.archives, replayPages: args.replayPages });
if (args.keep) {
  const restored = keepDataSet(app, args.keep, { reset: args.fresh === true });
  console.log(restored ? `data set kept in ${args.keep}` : `data set from the seed, kept in ${args.keep}`);
}
app.listen(args.port, args.host, (port) => {
  // The numbers one can sign in with, so that a first run needs no look into the data set;
  // before the port, which scripts/run waits for.
  if (args.demo) {
    console.log(`LOGIN CODE ${app.state.loginCode}`);
    const mobiles = [...new Set(app.state.accounts.filter((a) => a.mobile).map((a) => a.mobile))];
    for (const mobile of mobiles) {
      const own = app.state.accounts.some((a) => a.mobile === mobile && !a.parent_ref);
      const member = app.state.accounts.some((a) => a.mobile === mobile && a.parent_ref);
      const role = own && member ? 'own account, and a member of an agency' : own ? 'agency manager' : 'agent';
      console.log(`LOGIN MOBILE ${mobile} ${role}`);
    }
  }
  // Tests read this line to find the port.
  console.log(`PORT ${port}`);
  console.log(`local agency server listening on http://${args.host}:${port}/`);
});

function stop() {
  app.saveNow();
  app.close(() => process.exit(0));
  setTimeout(() => process.exit(0), 1000).unref();
}
process.on('SIGTERM', stop);
process.on('SIGINT', stop);

'use strict';
// Media downloads outside /v<n>/: GET and HEAD of /media/<name> answer generated
// bytes (byte i of a file is (i * 7 + seed) % 251, the seed taken from the name),
// with Content-Length, Accept-Ranges and "Range: bytes=<start>-[<end>]" answered
// with 206. The request log shows each request's headers, Range included.
//
// A test bends the answers through the seed, under data.media; the values under
// files["<name>"] take precedence over those beside it:
//   size: n             the file's length (default 3 * 1048576)
//   ignoreRange: true   answer a range request with 200 and the whole file
//   cutAt: n            close the connection once the body reaches file offset n
//   noLength: true      send no Content-Length (a chunked body), HEAD included
//   chunked: n          GET alone sends no Content-Length: the body goes in chunks of n bytes
//   overrunBy: n        GET sends n bytes more than its headers announce, chunked
//   status: n           answer HEAD and GET with this status and no media
//   getStatus: n        the same for GET only
//   delayMs: n          wait this long before answering

const DEFAULT_SIZE = 3 * 1048576;

function seedOf(name) {
  let seed = 0;
  for (const c of Buffer.from(name, 'utf8')) seed = (seed * 31 + c) % 251;
  return seed;
}

function bytesOf(name, start, end) {
  const seed = seedOf(name);
  const out = Buffer.alloc(Math.max(0, end - start));
  for (let i = 0; i < out.length; ++i) out[i] = ((start + i) * 7 + seed) % 251;
  return out;
}

// Writes the bytes in pieces as the client takes them, as a streaming server does.
function writeInChunks(res, name, start, end, piece) {
  let at = start;
  res.on('close', () => { at = end; });
  const next = () => {
    while (at < end) {
      const until = Math.min(end, at + piece);
      const more = res.write(bytesOf(name, at, until));
      at = until;
      if (!more) return res.once('drain', next);
    }
    return res.end();
  };
  next();
}

function contentType(name) {
  if (name.endsWith('.mp4')) return 'video/mp4';
  if (name.endsWith('.wav')) return 'audio/wav';
  if (name.endsWith('.m4a')) return 'audio/mp4';
  return 'application/octet-stream';
}

function register(app) {
  const { state } = app;

  function optionsFor(name) {
    const media = state.data.media || {};
    const { files, ...defaults } = media;
    return { size: DEFAULT_SIZE, ...defaults, ...((files || {})[name] || {}) };
  }

  function answer(req, res, name, o) {
    const refused = o.status || (req.method === 'GET' && o.getStatus);
    if (refused) {
      const body = 'no media\n';
      res.writeHead(refused, { 'Content-Type': 'text/plain', 'Content-Length': Buffer.byteLength(body) });
      return res.end(req.method === 'HEAD' ? undefined : body);
    }
    let start = 0;
    let end = o.size; // exclusive
    let status = 200;
    const headers = { 'Content-Type': contentType(name), 'Accept-Ranges': 'bytes' };
    const range = /^bytes=(\d+)-(\d*)$/.exec(req.headers.range || '');
    if (range && !o.ignoreRange) {
      start = Number(range[1]);
      if (range[2] !== '') end = Math.min(end, Number(range[2]) + 1);
      if (start >= o.size || start >= end) {
        res.writeHead(416, { 'Content-Range': `bytes */${o.size}` });
        return res.end();
      }
      status = 206;
      headers['Content-Range'] = `bytes ${start}-${end - 1}/${o.size}`;
    }
    const chunked = req.method === 'GET' && (o.chunked || o.overrunBy);
    if (!o.noLength && !chunked) headers['Content-Length'] = end - start;
    res.writeHead(status, headers);
    if (req.method === 'HEAD') return res.end();
    if (chunked) return writeInChunks(res, name, start, end + (o.overrunBy || 0), o.chunked || 65536);
    if (o.cutAt !== undefined && o.cutAt >= start && o.cutAt < end) {
      // Flushed first, then the connection drops without finishing the body.
      return res.write(bytesOf(name, start, o.cutAt), () => res.socket.destroy());
    }
    return res.end(bytesOf(name, start, end));
  }

  const previous = app.raw;
  app.raw = (req, res, url, raw, send) => {
    if (!url.pathname.startsWith('/media/') || (req.method !== 'GET' && req.method !== 'HEAD')) {
      return previous(req, res, url, raw, send);
    }
    let name;
    try {
      name = decodeURIComponent(url.pathname.slice('/media/'.length));
    } catch (e) {
      res.writeHead(400, { 'Content-Type': 'text/plain' });
      return res.end('bad media name\n');
    }
    const o = optionsFor(name);
    if (o.delayMs) setTimeout(() => answer(req, res, name, o), o.delayMs);
    else answer(req, res, name, o);
  };
}

module.exports = { register, bytesOf };

'use strict';
// Chunked uploads: "upload/start" hands out one signed address per part, each part is
// PUT straight to its address (outside /v<n>/, no bearer token), "upload/finish" checks
// the tags and assembles the file.
//
// A test can bend the behaviour through the seed, under data.upload:
//   parts: n              list n parts whatever the client announced
//   failPart: n           answer part n with failStatus (default 500)
//   noEtag: [n, ...]      answer these parts without an etag header
//   doubleEtag: [n, ...]  answer these parts with two etag headers
//   delayMs: n            wait this long before answering a part

const crypto = require('crypto');

const extensions = {
  'image/jpeg': '.jpg', 'image/png': '.png', 'image/gif': '.gif', 'image/webp': '.webp',
  'video/mp4': '.mp4', 'video/quicktime': '.mov', 'audio/mp4': '.m4a', 'audio/x-m4a': '.m4a',
  'audio/aac': '.aac', 'audio/mpeg': '.mp3', 'audio/wav': '.wav', 'audio/x-wav': '.wav',
  'application/pdf': '.pdf',
};

function register(app) {
  const { state } = app;
  const uploads = new Map(); // fileId -> {fileKey, type, mime, size, signature, parts: Map(number -> {bytes, etag})}
  let nextId = 1;

  const options = () => state.data.upload || {};
  app.mediaContent = app.mediaContent || {};
  const partPath = /^\/upload-part\/([^/]+)\/(\d+)$/;

  app.route('POST', 'upload/start', (ctx) => {
    const { type, mime, parts, size } = ctx.body || {};
    if (!Number.isInteger(parts) || parts < 0 || !Number.isInteger(size) || size < 0) {
      return { status: 400, body: app.envelope(400, 'درخواست نامعتبر است') };
    }
    const fileId = `file-${nextId++}`;
    // The key ends like the file, so that what reads it can tell a picture from a video.
    const fileKey = `media/${ctx.accountId}/${fileId}${extensions[mime] || ''}`;
    const signature = crypto.randomBytes(8).toString('hex');
    uploads.set(fileId, { fileKey, type, mime, size, signature, parts: new Map() });
    const count = Number.isInteger(options().parts) ? options().parts : parts;
    const host = ctx.req.headers.host;
    const list = [];
    for (let n = 1; n <= count; ++n) list.push({ signedUrl: `http://${host}/upload-part/${fileId}/${n}?signature=${signature}` });
    return { fileId, fileKey, parts: list };
  });

  app.route('POST', 'upload/finish', (ctx) => {
    const { fileKey, fileId, parts } = ctx.body || {};
    const upload = uploads.get(fileId);
    if (!upload || upload.fileKey !== fileKey || !Array.isArray(parts)) return { status: 400, body: app.envelope(400, 'آپلود یافت نشد') };
    let size = 0;
    const pieces = [];
    for (let i = 0; i < parts.length; ++i) {
      const part = upload.parts.get(parts[i].PartNumber);
      if (parts[i].PartNumber !== i + 1 || !part || part.etag !== parts[i].ETag) return { status: 400, body: app.envelope(400, 'بخش‌های فایل ناقص است') };
      size += part.bytes;
      pieces.push(part.raw);
    }
    upload.finished = true;
    // The assembled file is served at its key ("media/<account>/<file>"), so an uploaded
    // picture shows; the key already holds the "media/" of the media route.
    app.mediaContent[fileKey.slice('media/'.length)] = Buffer.concat(pieces);
    return { location: `http://${ctx.req.headers.host}/${fileKey}`, size };
  });

  const previous = app.raw;
  app.raw = (req, res, url, raw, send) => {
    const match = partPath.exec(url.pathname);
    if (!match) return previous(req, res, url, raw, send);
    const upload = uploads.get(match[1]);
    const number = Number(match[2]);
    if (req.method !== 'PUT' || !upload || url.searchParams.get('signature') !== upload.signature) {
      return send(res, 403, '<Error>AccessDenied</Error>', { 'Content-Type': 'application/xml' });
    }
    const o = options();
    const answer = () => {
      if (o.failPart === number) return send(res, o.failStatus || 500, '<Error>InternalError</Error>', { 'Content-Type': 'application/xml' });
      let etag = crypto.createHash('md5').update(raw).digest('hex');
      const headers = {};
      if ((o.doubleEtag || []).includes(number)) headers.ETag = [`"${etag}"`, '"other"'];
      else if ((o.noEtag || []).includes(number)) etag = '';
      else headers.ETag = `"${etag}"`;
      upload.parts.set(number, { bytes: raw.length, etag, raw });
      send(res, 200, '', headers);
    };
    if (o.delayMs) setTimeout(answer, o.delayMs);
    else answer();
  };
}

module.exports = { register };

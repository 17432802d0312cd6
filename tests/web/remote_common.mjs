// SPDX-License-Identifier: MIT
// A player two cities away, on this machine: the game behind Debian's nginx
// as a TLS-terminating reverse proxy (a certificate made for the test), and
// a link that delays every byte on its way, both ways, as a long network does.
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { freePort, sleep } from './phones_common.mjs';

// A self-signed certificate for 127.0.0.1 and localhost in `dir`.
export function makeCertificate(dir) {
  fs.mkdirSync(dir, { recursive: true });
  const cert = path.join(dir, 'cert.pem'), key = path.join(dir, 'key.pem');
  execFileSync('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '2',
    '-subj', '/CN=localhost', '-addext', 'subjectAltName=DNS:localhost,IP:127.0.0.1',
    '-keyout', key, '-out', cert], { stdio: 'ignore' });
  return { cert, key };
}

// nginx in `dir`, listening with TLS on a free port of 127.0.0.1 and passing
// everything, WebSocket upgrades included, to the game's port. As a proxy a
// user already runs would: the forwarded-for header set, nothing cached.
// Under `prefix` (a path ending in '/') the game is served with the prefix
// taken off, as a site that hosts it beside its own pages would.
export async function startProxy(dir, gamePort, prefix = '/') {
  const { cert, key } = makeCertificate(dir);
  const port = await freePort();
  for (const d of ['tmp', 'logs']) fs.mkdirSync(path.join(dir, d), { recursive: true });
  const asRoot = process.getuid && process.getuid() === 0;
  fs.writeFileSync(path.join(dir, 'nginx.conf'), `
${asRoot ? 'user root;' : ''}
worker_processes 1;
pid ${dir}/nginx.pid;
error_log ${dir}/logs/error.log warn;
events { worker_connections 4096; }
http {
  access_log off;
  client_body_temp_path ${dir}/tmp/body;
  proxy_temp_path ${dir}/tmp/proxy;
  fastcgi_temp_path ${dir}/tmp/fastcgi;
  uwsgi_temp_path ${dir}/tmp/uwsgi;
  scgi_temp_path ${dir}/tmp/scgi;
  map $http_upgrade $connection_upgrade { default upgrade; '' close; }
  server {
    listen 127.0.0.1:${port} ssl;
    ssl_certificate ${cert};
    ssl_certificate_key ${key};
    location ${prefix} {
      proxy_pass http://127.0.0.1:${gamePort}${prefix === '/' ? '' : '/'};
      proxy_http_version 1.1;
      proxy_set_header Upgrade $http_upgrade;
      proxy_set_header Connection $connection_upgrade;
      proxy_set_header Host $host;
      proxy_set_header X-Forwarded-For $proxy_add_x_forwarded_for;
      proxy_set_header X-Forwarded-Proto https;
      proxy_read_timeout 1h;
      proxy_buffering off;
    }
  }
}
`);
  const child = spawn('/usr/sbin/nginx', ['-p', dir, '-c', path.join(dir, 'nginx.conf'), '-g', 'daemon off;'],
                      { stdio: ['ignore', 'ignore', 'pipe'] });
  let err = '';
  child.stderr.on('data', (d) => { err += d; });
  const deadline = Date.now() + 20000;
  for (;;) {
    if (child.exitCode !== null) throw new Error('nginx ended: ' + err);
    const up = await new Promise((resolve) => {
      const s = net.connect(port, '127.0.0.1', () => { s.destroy(); resolve(true); });
      s.on('error', () => resolve(false));
    });
    if (up) break;
    if (Date.now() > deadline) throw new Error('nginx did not listen: ' + err);
    await sleep(50);
  }
  return { port, stop: () => { if (child.exitCode === null) child.kill('SIGTERM'); } };
}

// A TCP link from a free port to `target` that holds every chunk for
// delayMs ± jitterMs in each direction, in order (a later chunk never
// overtakes an earlier one, as on one TCP connection). `target` is a port,
// or a function that gives it at each connection: a link that must listen
// before its far end is known (its address goes into the game's join
// address) keeps its port from the start, where a port chosen free and
// taken later could be another's by then on a busy machine.
export async function startDelayLink(target, delayMs, jitterMs, seed = 1, listenPort = 0) {
  let state = seed >>> 0;
  const jitter = () => {  // a fixed generator, so that a run can be repeated
    state = (state * 1664525 + 1013904223) >>> 0;
    return (state / 4294967296 * 2 - 1) * jitterMs;
  };
  const pipe = (from, to) => {
    // One queue a direction and one timer for its head: timers of different
    // lengths may fire out of the order they were set in, and a TLS stream
    // whose chunks swap places is broken.
    let last = 0, timer = null, ended = false;
    const queue = [];
    const flush = () => {
      timer = null;
      while (queue.length && queue[0].at <= Date.now()) {
        const { chunk } = queue.shift();
        if (!to.destroyed) to.write(chunk);
      }
      if (queue.length) timer = setTimeout(flush, Math.max(1, queue[0].at - Date.now()));
      else if (ended && !to.destroyed) to.end();
    };
    from.on('data', (chunk) => {
      const at = Math.max(last, Date.now() + delayMs + jitter());
      last = at;
      queue.push({ at, chunk });
      if (!timer) timer = setTimeout(flush, Math.max(1, queue[0].at - Date.now()));
    });
    from.on('end', () => {
      ended = true;
      if (!timer) flush();
    });
    from.on('error', () => to.destroy());
  };
  const sockets = new Set();
  const server = net.createServer((inner) => {
    const outer = net.connect(typeof target === 'function' ? target() : target, '127.0.0.1');
    for (const s of [inner, outer]) { s.setNoDelay(true); sockets.add(s); s.on('close', () => sockets.delete(s)); }
    pipe(inner, outer);
    pipe(outer, inner);
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(listenPort, '127.0.0.1', resolve);
  });
  return { port: server.address().port, stop: () => { server.close(); for (const s of sockets) s.destroy(); } };
}

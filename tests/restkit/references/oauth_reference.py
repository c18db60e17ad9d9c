#!/usr/bin/env python3
"""OAuth 1.0a (RFC 5849) HMAC-SHA1 signatures, written from the RFC with python's hmac.

  oauth_reference.py FILE   writes one line per case, space-separated base64 fields: method,
                            URL, form body, consumer key, consumer secret, token, token secret,
                            nonce, timestamp, base string, signature
"""
import base64
import hashlib
import hmac
import sys
from urllib.parse import parse_qsl, quote, urlsplit


def encode(text):
    return quote(text, safe='-._~')


def base_string_uri(url):
    parts = urlsplit(url)
    scheme = parts.scheme.lower()
    host = parts.hostname.lower()
    port = parts.port
    if port is not None and not ((scheme == 'http' and port == 80) or (scheme == 'https' and port == 443)):
        host += ':%d' % port
    return '%s://%s%s' % (scheme, host, parts.path or '/')


def sign(method, url, body, consumer_key, consumer_secret, token, token_secret, nonce, timestamp):
    params = parse_qsl(urlsplit(url).query, keep_blank_values=True)
    params += parse_qsl(body, keep_blank_values=True)
    params = [(n, v) for n, v in params if n != 'oauth_signature']
    protocol = {'oauth_consumer_key': consumer_key, 'oauth_nonce': nonce, 'oauth_signature_method': 'HMAC-SHA1',
                'oauth_timestamp': timestamp, 'oauth_version': '1.0'}
    if token:
        protocol['oauth_token'] = token
    params += list(protocol.items())
    normalized = '&'.join('%s=%s' % pair for pair in sorted((encode(n), encode(v)) for n, v in params))
    base = '&'.join([method, encode(base_string_uri(url)), encode(normalized)])
    key = encode(consumer_secret) + '&' + encode(token_secret)
    digest = hmac.new(key.encode('ascii'), base.encode('ascii'), hashlib.sha1).digest()
    return base, base64.b64encode(digest).decode('ascii')


CASES = [
    ('POST', 'https://api.example.org/1/statuses/update.json?include_entities=true',
     'status=Hello%20Ladies%20%2B%20Gentlemen%2C%20a%20signed%20request%21'),
    ('POST', 'http://example.com/request?b5=%3D%253D&a3=a&c%40=&a2=r%20b', 'c2&a3=2+q'),
    ('POST', 'https://h.example/post', 'a=1&a=0&b=x+y&c=%E2%82%AC'),
    ('POST', 'https://h.example/post?z=1', 'y=2&y=1&empty='),
    ('GET', 'https://h.example/get?oauth_callback=oob&oauth_extra=1&q=a', ''),
    ('GET', 'https://h.example/get?oauth_signature=stale&q=a', ''),
    ('GET', 'http://H.Example:8080/Path/To?x=%7E%2A', ''),
    ('GET', 'https://h.example:443/p?a=b=c&d', ''),
    ('PUT', 'https://h.example/p', 'name=%C3%A9t%C3%A9&note=%26%3D%3F'),
    ('POST', 'https://h.example/p?oauth_token=q', 'oauth_body=1&text=multi+word+text'),
]

KEYS = [
    ('dpf43f3p2l4k3l03', 'kd94hf93k423kf44', 'nnch734d00sl2jdk', 'pfkkdhi9sl3r4s00'),
    ('9djdj82h48djs9d2', 'j49sk3j29djd', 'kkk9d7dh3k39sjv7', 'dh893hdasih9'),
    ('key with space', 's&cret+/', '', ''),
]


def main(path):
    with open(path, 'w') as out:
        for i, (method, url, body) in enumerate(CASES):
            keys = KEYS[i % len(KEYS)]
            fields = [method, url, body] + list(keys) + ['n%dnonce' % i, str(1318622958 + i)]
            fields += sign(method, url, body, *keys, fields[7], fields[8])
            out.write(' '.join(base64.b64encode(f.encode('utf-8')).decode('ascii') for f in fields) + '\n')


if __name__ == '__main__':
    main(sys.argv[1])

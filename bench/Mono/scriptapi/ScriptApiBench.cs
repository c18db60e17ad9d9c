using System.IO;
using System.Text;
using VeltoEngine;

namespace ScriptApiBench
{
    // Script-side loops through the internal calls, each matched by a native loop doing the same
    // engine calls.
    public static class Loops
    {
        // One get and one set of the world position per iteration.
        public static float TransformPosition(Transform transform, int count)
        {
            for (int i = 0; i < count; ++i)
            {
                Vector3 position = transform.position;
                position.x = position.x + 1F;
                transform.position = position;
            }
            return transform.position.x;
        }

        // The last of 10 000 objects by name, each search from script.
        public static int FindByName(string name, int count)
        {
            int found = 0;
            for (int i = 0; i < count; ++i)
            {
                if ((object)GameObject.Find(name) != null)
                    found++;
            }
            return found;
        }

        public static int GetTransform(GameObject gameObject, int count)
        {
            int found = 0;
            for (int i = 0; i < count; ++i)
            {
                if ((object)gameObject.GetComponent<Transform>() != null)
                    found++;
            }
            return found;
        }

        // One Input.GetTouch(0) per iteration.
        public static float InputTouch(int count)
        {
            float sum = 0F;
            for (int i = 0; i < count; ++i)
                sum = sum + Input.GetTouch(0).position.x;
            return sum;
        }

        // One Input.GetAxis of a configured axis per iteration.
        public static float InputAxis(int count)
        {
            float sum = 0F;
            for (int i = 0; i < count; ++i)
                sum = sum + Input.GetAxis("Horizontal");
            return sum;
        }

        public static int DebugLog(int count)
        {
            for (int i = 0; i < count; ++i)
                Debug.Log("bench log line");
            return count;
        }

        // A form of 100 text fields and one 1 MB binary field, its body built once; returns the
        // body length.
        public static int WebFormBody(byte[] binary)
        {
            WebForm form = new WebForm();
            for (int i = 0; i < 100; ++i)
                form.AddTextField("field" + i, "value " + i);
            form.AddBinaryField("file", binary);
            return form.body.Length;
        }

        // The same bytes written into one stream without the form's framing: the floor.
        public static int RawBody(byte[] binary)
        {
            using (MemoryStream stream = new MemoryStream(1024))
            {
                for (int i = 0; i < 100; ++i)
                {
                    byte[] text = Encoding.UTF8.GetBytes("value " + i);
                    stream.Write(text, 0, text.Length);
                }
                stream.Write(binary, 0, binary.Length);
                return (int)stream.Length;
            }
        }
    }
}

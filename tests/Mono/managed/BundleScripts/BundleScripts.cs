using System;
using System.Text;
using VeltoEngine;
using Object = VeltoEngine.Object;

namespace BundleScripts
{
    // Static entry points the native tests call; each answers with a line of what scripts saw.
    public static class BundleDriver
    {
        static string Describe(Object value)
        {
            return value == null ? "null" : value.name + ":" + value.GetType().Name;
        }

        public static string OpenFile(string path)
        {
            AssetBundle bundle = AssetBundle.CreateFromFile(path);
            if (bundle == null)
                return "null";
            StringBuilder text = new StringBuilder();
            text.Append(bundle.Contains("ASSETS/GREETING.TXT")).Append(';');
            text.Append(bundle.Contains("assets/none")).Append(';');
            text.Append(Describe(bundle.Load("assets/greeting.txt"))).Append(';');
            TextAsset greeting = (TextAsset)bundle.Load("Assets/Greeting.txt", typeof(TextAsset));
            text.Append(greeting.text).Append(';');
            // The prefab is no text asset; its game object is what an Object load gives.
            text.Append(Describe(bundle.Load("assets/box.prefab", typeof(TextAsset)))).Append(';');
            text.Append(Describe(bundle.Load("assets/box.prefab"))).Append(';');
            text.Append(Describe(bundle.mainAsset)).Append(';');
            text.Append(bundle.LoadAll(typeof(TextAsset)).Length).Append(';');
            text.Append(bundle.LoadAll(typeof(GameObject)).Length).Append(';');
            try
            {
                bundle.Load("assets/greeting.txt", null);
                text.Append("no exception;");
            }
            catch (NullReferenceException e)
            {
                text.Append("NullReferenceException ").Append(e.Message).Append(';');
            }
            bundle.Unload(false);
            // Loaded assets outlive the bundle; the bundle is gone.
            text.Append(greeting.text).Append(';');
            text.Append(bundle == null);
            return text.ToString();
        }

        public static AssetBundleCreateRequest StartFromMemory(byte[] bytes)
        {
            return AssetBundle.CreateFromMemory(bytes);
        }

        public static string DescribeRequest(AssetBundleCreateRequest request)
        {
            if (request == null)
                return "null";
            return request.isDone + ";" + request.progress + ";" + Describe(request.assetBundle);
        }

        public static AssetBundleRequest StartAssetLoad(AssetBundleCreateRequest request)
        {
            return request.assetBundle.LoadAsync("assets/greeting.txt", typeof(TextAsset));
        }

        public static string FinishAssetLoad(AssetBundleCreateRequest creation, AssetBundleRequest request)
        {
            string answer = request.isDone + ";" + Describe(request.asset);
            creation.assetBundle.Unload(true);
            return answer;
        }

        public static string Immediate(byte[] bytes)
        {
            AssetBundle bundle = AssetBundle.CreateFromMemoryImmediate(bytes);
            string answer = (AssetBundle.CreateFromMemoryImmediate(null) == null) + ";" + Describe(bundle);
            if (bundle != null)
            {
                Object[] all = bundle.LoadAll();
                answer += ";" + all.Length;
                bundle.Unload(true);
            }
            return answer;
        }
    }
}
